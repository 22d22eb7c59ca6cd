// The headless display driver: no pixels. A script of user actions stands in
// for the user, and a transcript records what the user would have seen and
// done (grammar and transcript in README.md beside this file).
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "KesDisplayDriver.h"
#include "KesUiScript.h"
#include "KesWindowSnapshot.h"

class KesHeadlessDriver : public KesDisplayDriver {
public:
    // script: UTF-8 script text; transcript: where the transcript goes (UTF-8),
    // none when nobody reads it: the windows are then not even looked at for it.
    KesHeadlessDriver(std::string_view script, std::shared_ptr<std::ostream> transcript,
                      POINT screen = {1024, 768});
    ~KesHeadlessDriver() override;

    void WindowCreated(HWND window) override;
    void WindowChanged(HWND window, KesWindowChange change) override;
    void WindowDestroyed(HWND window) override;
    void DrawImage(HWND window, int x, int y, const KesImage& image) override;
    int MessageBox(HWND owner, const std::string& text, const std::string& caption,
                   UINT type) override;
    bool BrowseForFolder(HWND owner, const std::string& title, KesFolderChoice& choice) override;
    bool WaitForInput(HWND modalWindow) override;
    void PollInput() override;
    void RunEnded(const std::string& result) override;
    void ShowWaiting(const std::string& reason) override;
    POINT ScreenSize() const override;
    POINT DialogBaseUnits(const std::string& faceName, int pointSize) const override;

    // The last picture drawn into each window (tests look at the pixels).
    const KesImage* LastImage(HWND window) const;

private:
    bool Applies(const KesUiAction& action, HWND window) const;
    void Perform(const KesUiAction& action, HWND window);
    void Report(HWND window);
    bool ReportOneControl(HWND window);
    void NoteChange(HWND window, bool ofOneLine);
    void Write(const std::string& utf8Line);
    void LogAction(const KesUiAction& action, bool byDefault);
    HWND ActiveWindow() const;
    bool CountAction();
    void ListUnusedActions();
    // The first pending action that fits: the leading actions marked maybe
    // are passed over when they do not fit, up to the first one that is not.
    std::deque<KesUiAction>::iterator NextAction(
        const std::function<bool(const KesUiAction&)>& fits);

    std::deque<KesUiAction> pending;
    std::shared_ptr<std::ostream> transcript;
    bool bTranscriptLost = false;  // a write failed, and standard error was told
    POINT screen;
    std::vector<HWND> topLevels;
    std::map<HWND, KesPictureInfo> pictures;
    std::map<HWND, KesImage> images;
    // Any change told to the driver since the last report: polling while
    // nothing changed (every block of a long copy) need not look again.
    bool modelChanged = true;
    // The one control whose text or state alone changed since the last
    // report (a status line, a progress bar), if that is all: its line is
    // the only one that can differ, so only it is looked at again.
    HWND onlyChangedControl = nullptr;
    HWND shownWindow = nullptr;
    HWND shownPage = nullptr;
    std::map<std::string, std::string> shownLines;  // also of lines no longer shown
    std::set<std::string> linesOfLastSnapshot;
    std::string lastIdleSnapshot;
    bool lastIdleByDefault = false;
    int escalation = 0;
    std::set<HWND> closedWhileWorking;  // cancelled since the program was asked to close
    bool waiting = false;               // for what another program holds
    int actionCount = 0;
    bool gaveUp = false;
};
