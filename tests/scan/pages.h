// Test pages of many shapes for the decoders.
#pragma once

#include <string>
#include <vector>

#include "scan_codec.h"

struct TestPage {
  std::string name;
  SimBitmap bitmap;
};

// White, black, text-like, noise, halftone, stripes and the machine's
// test chart, at widths from 1 to 5200 pixels.
std::vector<TestPage> DecoderPages();

// A page of `kind` ("text", "noise", "halftone", "chart") of the given size.
SimBitmap MakePage(const std::string& kind, DWORD width, DWORD height, DWORD seed = 1);

// `page` with set bits for white when `chocolate`, padding bits as the
// decoders leave them (0 black-is-one, 1 white-is-one).
std::vector<BYTE> WithFlavor(const SimBitmap& page, bool chocolate);
