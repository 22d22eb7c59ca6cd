/*
 * Carries out the test display driver. Each hook the setup calls (drawing, message boxes, the
 * folder browser, waiting and polling) records the call and takes its answer from a queue the test
 * filled beforehand. Free helpers let queued actions read the wizard and press its controls. SetUp
 * installs a fresh driver for each test and TearDown removes it before the machine goes, so the
 * fixture's driver pointer is valid only between the two.
 */
#include "KesWizardTestDriver.h"

#include <gtest/gtest.h>

#include <memory>

#include "KesWindows.h"

void KesWizardTestDriver::DrawImage(HWND window, int, int, const KesImage& image) {
    images.emplace_back(window, image);
}

int KesWizardTestDriver::MessageBox(HWND owner, const std::string& text, const std::string& caption,
                                    UINT type) {
    boxes.push_back({owner, text, caption, type});
    if (!boxAnswers.empty()) {
        const int answer = boxAnswers.front();
        boxAnswers.pop_front();
        return answer;
    }
    // With no queued answer, the button type decides. For example, MB_YESNO|MB_ICONQUESTION masks
    // to MB_YESNO and gets IDYES; any other type gets IDOK.
    return (type & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
}

bool KesWizardTestDriver::BrowseForFolder(HWND, const std::string&, KesFolderChoice& choice) {
    // Counted before answering, so cancelled browses count too.
    ++browses;
    if (folderChoices.empty())
        return false;
    std::optional<KesFolderChoice> next = folderChoices.front();
    folderChoices.pop_front();
    if (!next)
        return false;
    choice = *next;
    return true;
}

bool KesWizardTestDriver::WaitForInput(HWND modalWindow) {
    ++waits;
    // Returning false tells the modal loop that the user has gone away, which ends it.
    if (actions.empty())
        return false;
    Action next = std::move(actions.front());
    actions.pop_front();
    next(modalWindow);
    return true;
}

void KesWizardTestDriver::PollInput() {
    if (pollActions.empty())
        return;
    // Taken out while it runs: acting may pump messages again.
    auto next = std::move(pollActions.front());
    pollActions.pop_front();
    // A poll that has not acted goes back to the head of the queue, so it is tried again before
    // any later ones.
    if (!next())
        pollActions.push_front(std::move(next));
}

void KesWizardTest::SetUp() {
    KesTestMachine::SetUp();
    auto owned = std::make_unique<KesWizardTestDriver>();
    driver = owned.get();
    // The driver keeps only a raw pointer; ownership passes to the display layer until TearDown
    // replaces it with nullptr.
    KesSetDisplayDriver(std::move(owned));
}

void KesWizardTest::TearDown() {
    KesSetDisplayDriver(nullptr);
    driver = nullptr;
    KesTestMachine::TearDown();
}

HWND KesCurrentPage(HWND sheet) {
    return reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

std::string KesControlText(HWND dialog, int id) {
    char text[1024] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

std::string KesButtonState(HWND sheet, int id) {
    HWND button = GetDlgItem(sheet, id);
    if (!button || !IsWindowVisible(button))
        return "hidden";
    return IsWindowEnabled(button) ? "enabled" : "disabled";
}

void KesClick(HWND window, int id) {
    HWND control = GetDlgItem(window, id);
    ASSERT_TRUE(control) << "no control " << id;
    ASSERT_TRUE(IsWindowVisible(control) && IsWindowEnabled(control))
        << "control " << id << " cannot be clicked";
    // The click is posted rather than sent, so the program handles it in its own loop after the
    // action returns, not inside it.
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

void KesCloseBox(HWND window) {
    PostMessageA(window, WM_CLOSE, 0, 0);
}
