#include "listprint/listprint.h"

int PrintDirectoryLists(HWND) { return 0; }
int PrintEntryList(HWND, EntryListKind) { return 0; }
int PrintGroupList(HWND) { return 0; }
int PrintDirectoryList(HWND, ListView) { return 0; }
int PrintListOnDC(HDC, ListView) { return 0; }
int ListPageCount(ListView, int, int, int, int) { return 0; }
void FitText(HDC, char*, int) {}
