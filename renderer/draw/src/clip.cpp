// The printer's clip region for each primitive: the page, a rectangle, or a
// complex region sent as a clip path. The last clip path sent is kept in the
// device's path buffer, so that an unchanged region is not sent again.
#include <algorithm>
#include <cstring>

#include "draw.h"
#include "emit.h"

namespace {

constexpr ULONG kPathGrow = 4096;
constexpr ULONG kPathTag = 0x6874706B;  // "kpth"
constexpr LONG kEndFlags = -1;

struct RecordHead {
  LONG flags;
  ULONG count;
};

// Appends `cb` bytes at `pos`, comparing with what is there; grows the buffer.
bool Put(DEVDATA* pdev, ULONG* pos, const void* bytes, ULONG cb, bool* same) {
  if (cb > 0x40000000u - *pos) return false;
  if (*pos + cb > pdev->cbPathCapacity) {
    ULONG cap = pdev->cbPathCapacity ? pdev->cbPathCapacity : 0;
    while (cap < *pos + cb) cap += kPathGrow;
    auto* grown = static_cast<BYTE*>(EngAllocMem(0, cap, kPathTag));
    if (!grown) return false;
    if (pdev->pPath && *pos) std::memcpy(grown, pdev->pPath, *pos);
    if (pdev->pPath) EngFreeMem(pdev->pPath);
    pdev->pPath = grown;
    pdev->cbPathCapacity = cap;
  }
  BYTE* at = pdev->pPath + *pos;
  if (*same && (*pos + cb > pdev->cbPathUsed || std::memcmp(at, bytes, cb) != 0)) *same = false;
  std::memcpy(at, bytes, cb);
  *pos += cb;
  return true;
}

}  // namespace

void ForgetClipPath(DEVDATA* pdev) { pdev->cbPathUsed = 0; }

RECTL PathBounds(PATHOBJ* ppo) {
  RECTFX b{};
  PATHOBJ_vGetBounds(ppo, &b);
  return {(b.xLeft + 8) >> 4, (b.yTop + 8) >> 4, (b.xRight + 24) >> 4, (b.yBottom + 24) >> 4};
}

BOOL SendClipPath(DEVDATA* pdev, PATHOBJ* ppo, bool* failed) {
  *failed = false;
  // Copy the path into the buffer while comparing it with the one there.
  bool same = pdev->cbPathUsed > 0;
  bool stored = true;
  ULONG pos = 0;
  PATHOBJ_vEnumStart(ppo);
  PATHDATA pd;
  BOOL more;
  do {
    more = PATHOBJ_bEnum(ppo, &pd);
    if (pd.count == 0 && !more) break;
    const RecordHead head{static_cast<LONG>(pd.flags), pd.count};
    if (pd.count > 0x01000000u || !Put(pdev, &pos, &head, sizeof head, &same) ||
        !Put(pdev, &pos, pd.pptfx, pd.count * sizeof(POINTFIX), &same)) {
      stored = false;
      break;
    }
  } while (more);
  if (stored) {
    const RecordHead end{kEndFlags, 0};
    stored = Put(pdev, &pos, &end, sizeof end, &same);
  }
  if (stored && same && pos == pdev->cbPathUsed) return FALSE;
  // A path that could not be kept does not count as cached.
  pdev->cbPathUsed = stored ? pos : 0;
  if (!DrvCommonPath(pdev, ppo, false)) {
    pdev->cbPathUsed = 0;
    *failed = true;
    return FALSE;
  }
  return TRUE;
}

BOOL bDoClipObj(DEVDATA* pdev, CLIPOBJ* pco, const RECTL* bounds) {
  if (!pco) {
    EmitClipRect(pdev, nullptr);
    ForgetClipPath(pdev);
    return 0;
  }
  switch (pco->iDComplexity) {
    case DC_TRIVIAL:
      EmitClipRect(pdev, &pco->rclBounds);
      ForgetClipPath(pdev);
      return 0;
    case DC_RECT:
      EmitClipRect(pdev, &pco->rclBounds);
      ForgetClipPath(pdev);
      return 1;
    case DC_COMPLEX: {
      pdev->rclLastClip = bounds ? *bounds : RECTL{0, 0, 0, 0};
      pdev->bClipCached = FALSE;
      PATHOBJ* ppo = CLIPOBJ_ppoGetPath(pco);
      if (!ppo) return 1;
      EmitSetClipMode(pdev, pxl::kClipModeEvenOdd);
      bool failed = false;
      if (SendClipPath(pdev, ppo, &failed)) EmitSetClipReplace(pdev, pxl::kClipRegionInterior);
      EngDeletePath(ppo);
      return 1;
    }
    default: return 0;
  }
}
