
/*
 * Runs a modal folder picker: a tree whose root item holds the drives present, with OK and Cancel
 * buttons. Each folder is listed one level ahead, so it shows whether it opens, and is filled
 * further when opened. Each item carries a pointer to its Windows path, and those paths live in
 * BrowserState. The buttons and the cancel action set flags that end the wait loop, and the chosen
 * path is then read from the selected item.
 */
#include <algorithm>
#include <list>
#include <string>
#include <vector>

#include "KesFltkDialogs.h"
#include "KesFltkLook.h"
#include "KesFltkOwnDialog.h"
#include "KesFltkShownLog.h"
#include "KesFltkWindowManners.h"
#include "KesKernel32.h"
#include "KesWindowSnapshot.h"

// After our headers: X11 declares names (Font) that ours would shadow.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Tree.H>

namespace {

// The label of the root item, and the name given back when it is chosen, since it carries no path.
constexpr const char* kComputer = "My Computer";

// The arrow keys move the selection through the tree (Right opens a folder
// or goes into it, Left closes it or goes up); the dialog keys are the browser's.
class BrowserTree : public Fl_Tree {
public:
    BrowserTree(int x, int y, int w, int h) : Fl_Tree(x, y, w, h) {}
    // Tab, Return, Escape and Alt combinations go to the dialog's own key handling, so they act as
    // in the other dialogs. Right on a closed folder opens it and stays, and Right on an open
    // folder moves to its first child. Left on an open folder closes it, and Left elsewhere moves
    // to the parent. The parent move is skipped when the parent is the hidden root, so the top
    // item stays put.
    int handle(int event) override {
        if (event != FL_KEYBOARD)
            return Fl_Tree::handle(event);
        const int key = Fl::event_key();
        if (key == FL_Tab || key == FL_Enter || key == FL_KP_Enter || key == FL_Escape ||
            Fl::event_state(FL_ALT))
            return static_cast<KesFltkOwnDialog*>(window())->Key();
        Fl_Tree_Item* item = get_item_focus();
        if (item && (key == FL_Right || key == FL_Left)) {
            Fl_Tree_Item* target = item;
            if (key == FL_Right && item->has_children() && item->is_close())
                open(item);
            else if (key == FL_Right && item->has_children())
                target = item->child(0);
            else if (key == FL_Left && item->has_children() && item->is_open())
                close(item);
            else if (key == FL_Left && item->parent() && item->parent() != root())
                target = item->parent();
            Choose(target);
            return 1;
        }
        // For other keys fltk moves the focus, and the selection follows it so that OK takes the
        // item under the focus.
        const int used = Fl_Tree::handle(event);
        if (used && get_item_focus() && get_item_focus() != item)
            Choose(get_item_focus());
        return used;
    }

private:
    // Makes the item the focus and the only selection, and scrolls it into view.
    void Choose(Fl_Tree_Item* item) {
        set_item_focus(item);
        select_only(item, 0);
        show_item(item);
        redraw();
    }
};

struct BrowserState {
    bool done = false;
    bool chosen = false;
    Fl_Widget* ok = nullptr;
    // A list, so that the pointers items hold to its strings stay valid as more paths are pushed.
    std::list<std::string> paths;  // Windows paths of the tree's items, owned here
};

// A failed search gives an empty list. The pattern is "C:\*.*" for a drive root and "C:\Games\*.*"
// for a folder, and names are sorted by byte value.
std::vector<std::string> SubfolderNames(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    const std::string pattern = folder + (folder.back() == '\\' ? "*.*" : "\\*.*");
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::string name = found.cFileName;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != "." && name != "..")
            names.push_back(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

// Item labels are tree paths in fltk: '/' and '\' would split them.
std::string ItemLabel(const std::string& ansi) {
    std::string label = KesFltkLabel(ansi);
    std::replace(label.begin(), label.end(), '/', '|');
    return label;
}

// Does nothing for an item without a path (the root item) or one already filled. Each new child
// costs one more directory listing, to decide whether it gets the marker.
void AddChildren(Fl_Tree* tree, Fl_Tree_Item* item, BrowserState& state) {
    const auto* folder = static_cast<const std::string*>(item->user_data());
    if (!folder || item->has_children())
        return;
    for (const std::string& name : SubfolderNames(*folder)) {
        Fl_Tree_Item* child = tree->add(item, ItemLabel(name).c_str());
        const std::string path = *folder + (folder->back() == '\\' ? "" : "\\") + name;
        state.paths.push_back(path);
        child->user_data(&state.paths.back());
        // A marker child makes the item openable; it is replaced on opening.
        if (!SubfolderNames(path).empty())
            tree->add(child, "...");
        child->close();
    }
}

void OnTree(Fl_Widget* widget, void* data) {
    auto* tree = static_cast<Fl_Tree*>(widget);
    auto* state = static_cast<BrowserState*>(data);
    Fl_Tree_Item* item = tree->callback_item();
    // The marker is removed only when it is the lone child. That leaves the item childless, so
    // AddChildren goes on to fill it.
    if (tree->callback_reason() == FL_TREE_REASON_OPENED && item && item->user_data()) {
        if (item->children() == 1 && std::string(item->child(0)->label()) == "...")
            tree->remove(item->child(0));
        AddChildren(tree, item, *state);
        tree->redraw();
    }
}

// Only OK sets chosen; Cancel just ends the wait.
void OnButton(Fl_Widget* widget, void* data) {
    auto* state = static_cast<BrowserState*>(data);
    state->chosen = widget == state->ok;
    state->done = true;
}

// "C:\" gives "Local Disk (C:)", and "C:\Games\Maps" gives "Maps".
std::string DisplayName(const std::string& path) {
    if (path.size() <= 3)
        return "Local Disk (" + path.substr(0, 2) + ")";
    return path.substr(path.find_last_of('\\') + 1);
}

}  // namespace

bool KesFltkRunFolderBrowser(const std::string& title, KesFolderChoice& choice) {
    KesFltkUseClassicLook();
    const KesFltkFont font = KesFltkDialogFont();
    const int width = 320, height = 340;
    KesFltkUseWindowManners();
    KesFltkOwnDialog window((Fl::w() - width) / 2, (Fl::h() - height) / 2, width, height);
    std::string caption;
    KesFltkSetCaption(window, caption, "Browse for Folder");
    BrowserState state;

    auto* heading = new Fl_Box(10, 8, width - 20, 30);
    heading->copy_label(KesFltkLabel(title).c_str());
    heading->labelfont(font.face);
    heading->labelsize(font.size);
    heading->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP | FL_ALIGN_TOP);

    auto* tree = new BrowserTree(10, 42, width - 20, height - 90);
    tree->showroot(0);
    tree->item_labelfont(font.face);
    tree->item_labelsize(font.size);
    tree->selectmode(FL_TREE_SELECT_SINGLE);
    tree->callback(OnTree, &state);
    tree->when(FL_WHEN_CHANGED);
    Fl_Tree_Item* computer = tree->add(kComputer);
    // A letter gets an item only when its root answers as a directory. That item is filled at
    // once, so each drive shows whether it opens.
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string drive = std::string(1, letter) + ":\\";
        const DWORD attributes = GetFileAttributesA(drive.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        state.paths.push_back(drive);
        Fl_Tree_Item* item =
            tree->add(computer, ("Local Disk (" + drive.substr(0, 2) + ")").c_str());
        item->user_data(&state.paths.back());
        AddChildren(tree, item, state);
    }
    // The root item starts selected; OK at once gives an empty path under its name.
    tree->select(computer, 0);

    // The tree has the focus first; Return there is OK, the default button.
    auto* ok = new KesFltkPushButton(width - 170, height - 38, 75, 23);
    ok->SetText("OK");
    state.ok = ok;
    auto* cancel = new KesFltkPushButton(width - 85, height - 38, 75, 23);
    cancel->SetText("Cancel");
    // Stops follow in tab order: tree, OK, Cancel. The tree, added first, takes the first focus.
    window.AddStop(tree);
    for (KesFltkPushButton* button : {ok, cancel}) {
        button->callback(OnButton, &state);
        button->labelfont(font.face);
        button->labelsize(font.size);
        window.AddStop(button);
    }
    window.SetDefault(ok);
    window.end();
    // Escape and the close box end the wait with nothing chosen.
    window.SetCancel([&state] { state.done = true; });
    window.ShowModal();
    const std::string shown = "folder browser " + KesQuoted(title);
    // Ends once a button or the cancel action sets done, or the window is no longer shown.
    while (!state.done && window.shown()) {
        KesFltkNoteShown(shown);
        Fl::wait();
    }
    window.hide();
    if (!state.chosen)
        return false;

    // Nothing selected counts as no choice.
    Fl_Tree_Item* selected = tree->first_selected_item();
    if (!selected)
        return false;
    const auto* path = static_cast<const std::string*>(selected->user_data());
    // An item without a path gives an empty path with the root item's name.
    choice = path ? KesFolderChoice{*path, DisplayName(*path)} : KesFolderChoice{"", kComputer};
    return true;
}
