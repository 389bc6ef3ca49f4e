#pragma once
// A progressive JPEG whose scans cost much and carry nothing: after one scan
// of the DC coefficients, every scan of the AC coefficients is the first
// scan or one of the thirteen refinement scans of a band whose coefficients
// are all zero. Each scan is a few bytes of end-of-band runs, yet libjpeg
// goes over every block of the component in each of them: at 6320 x 6320
// that is 43 scans and about 250 KB, within the decoder's caps on pixels and
// scans, and seconds of work. It is written here, bit by bit, so no file of
// that kind lies in the tree.

#include <string>

namespace orvtest {

// Three components of full resolution, w x h pixels (1 to 65535 each).
std::string MakeScanBomb(int w, int h);

// The scans in the file MakeScanBomb writes.
inline constexpr int kScanBombScans = 1 + 3 + 3 * 13;

}  // namespace orvtest
