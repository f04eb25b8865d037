// The renderer's offered paper list and the page geometry it reports.
#pragma once

#include "devdata.h"
#include "printsettings/papers.h"

// Rebuilds the module-wide list from the country list for `country` and
// `metric`: at most 15 records, in list order.
void BuildRendererPapers(DWORD country, BOOL metric);

// The record of the device's paper as the device uses it: a custom size is
// appended to the list first; an unknown id falls back to A4 (metric) or
// Letter. Orientation is not applied.
const PAPERRECORD* DevicePaper(const DEVDATA* pdev);

// The list record of `paperId`, searched from the last record down to the
// second; the first record when none matches.
const PAPERRECORD* FindListPaper(LONG paperId);

// Fills GDIINFO (at most `cjCaps` bytes) for the device's paper, orientation
// and render mode; returns the printable width and height in pixels.
void FillGdiInfo(const DEVDATA* pdev, ULONG cjCaps, GDIINFO* pgdi, LONG* horzRes, LONG* vertRes);

// The page scale for the device's settings and reported page size.
FLOAT ComputePageScale(const DEVDATA* pdev);
