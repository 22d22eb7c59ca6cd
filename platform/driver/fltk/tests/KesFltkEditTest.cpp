// The fltk edit shows the text and the caret the model's edit control has.
#include <FL/Fl_Input.H>
#include <gtest/gtest.h>

#include <string>

#include "KesFltkWidgets.h"
#include "KesUser32.h"

namespace {

// A STATIC top window holds a real EDIT control of the model, and the widget under test is a plain
// Fl_Input: KesFltkUpdateControl only needs an Fl_Input, so no driver is involved.
class KesFltkEditView : public ::testing::Test {
protected:
    void SetUp() override {
        top = CreateWindowExA(0, "STATIC", "top", 0, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                              nullptr);
        edit = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 0, 0, 60, 12, top, nullptr,
                               nullptr, nullptr);
        ASSERT_NE(edit, nullptr);
    }
    void TearDown() override { DestroyWindow(top); }

    HWND top = nullptr;
    HWND edit = nullptr;
    Fl_Input input{0, 0, 60, 20};
};

TEST_F(KesFltkEditView, ANewTextShowsItsStartAndTypingKeepsTheCaretWhereItTyped) {
    const std::string path = "C:\\Program Files\\A Rather Long Product Name\\Its Own Folder";
    // A text set anew puts both caret and mark at 0, showing the path's start.
    SetWindowTextA(edit, path.c_str());
    KesFltkUpdateControl(&input, edit);
    EXPECT_EQ(std::string(input.value()), path);
    EXPECT_EQ(input.position(), 0);
    EXPECT_EQ(input.mark(), 0);

    SendMessageA(edit, EM_SETSEL, 3, 3);
    // With the selection at 3, 'X' is typed after "C:\", giving "C:\XProgram..." and moving the
    // caret to 4.
    SendMessageA(edit, WM_CHAR, 'X', 0);
    KesFltkUpdateControl(&input, edit);
    EXPECT_EQ(std::string(input.value()).substr(0, 5), "C:\\XP");
    EXPECT_EQ(input.position(), 4);
    EXPECT_EQ(input.mark(), 4);
}

}  // namespace
