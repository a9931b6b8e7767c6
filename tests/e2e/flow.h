// What the end-to-end tests know about the installer's flow: the pages in
// order, the texts the flow passes to them, how to make the install step
// fail or succeed, and how to reach each page from the start. When the flow
// changes, this is the one place to change.
#pragma once

#include <string>
#include <vector>

#include "tests/e2e/driver.h"

struct ItemText {
    int controlId;
    const char *text;
};

// The texts the flow passes to a page, by control id.
std::vector<ItemText> ExpectedTexts(PageKind kind);

// The button that leaves a page forward (Continue, Agree or OK).
int ForwardButton(PageKind kind);
// The page that follows a page's forward button while the install step
// fails; Unknown after the finish page, which ends the program.
PageKind PageAfterForward(PageKind kind);
// The page that the ready page's Back button leads to.
PageKind PageAfterReadyBack();

// Makes the install step fail (its file is missing) or succeed.
bool MakeInstallFail();
bool MakeInstallSucceed();
// The error page's text while the install step fails, composed from the
// system's own message for the failure.
std::string ExpectedErrorText();

// Reaches `kind` from the installer's first page, with the install step
// failing for the error page and succeeding for the finish page. Returns
// the page's window.
HWND ReachPage(Installer *installer, PageKind kind);

// Every page in the order a walk through the installer shows them.
std::vector<PageKind> WalkPages();
// Leaves a page on the walk forward, towards the next page of WalkPages.
bool WalkOn(Installer *installer, HWND page, PageKind kind);
