// Opening web and mail addresses through the shell.
#include "gfx/open_link.h"

#include <shellapi.h>

#include <cstdio>
#include <cstring>

ShellOpenFunction g_shellOpen = ShellExecuteA;

void LinkText(const char* address, char (&text)[kLinkTextChars + 1]) {
    // strcspn gives the index of the first '%', '/', ':' or '@', or the terminator's index when
    // there is none, so only an at sign ahead of the other three picks the mail prefix.
    const size_t marker = strcspn(address, "%/:@");
    const char* prefix = address[marker] == '@' ? "mailto:" : "";
    // snprintf cuts the joined text at kLinkTextChars characters and always terminates it.
    snprintf(text, sizeof text, "%s%s", prefix, address);
}

void OpenLink(const char* address) {
    char text[kLinkTextChars + 1];
    LinkText(address, text);
    g_shellOpen(nullptr, "open", text, nullptr, nullptr, SW_SHOW);
}
