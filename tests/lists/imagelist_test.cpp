// Image lists: loading pictures from a bitmap resource with a mask colour,
// drawing them in each style, editing the list, and refusing bad handles,
// bad indexes and lists too large to hold.
#include "fixture.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 160, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kYellow = RGB(255, 255, 0);

// The sample bitmap holds four 16 x 18 pictures: a coloured 8 x 10 square
// at (4, 4) on magenta.
constexpr POINT kInside{6, 8};
constexpr POINT kOutside{1, 1};

class ImageListTest : public ListsTest {
 protected:
  HIMAGELIST Load(COLORREF mask = CLR_DEFAULT) {
    return ImageList_LoadBitmapW(module, MAKEINTRESOURCEW(IDB_IMAGES), 16, 0, mask);
  }
};

TEST_F(ImageListTest, LoadsPicturesFromABitmapResourceAndRefusesDestroyedHandles) {
  HIMAGELIST images = Load();
  ASSERT_NE(images, nullptr);
  EXPECT_EQ(ImageList_GetImageCount(images), 4);
  int cx = 0, cy = 0;
  ASSERT_TRUE(ImageList_GetIconSize(images, &cx, &cy));
  EXPECT_EQ(cx, 16);
  EXPECT_EQ(cy, 18);
  IMAGEINFO info{};
  ASSERT_TRUE(ImageList_GetImageInfo(images, 2, &info));
  EXPECT_EQ(info.rcImage.top, 36);
  EXPECT_EQ(info.rcImage.bottom, 54);
  EXPECT_NE(info.hbmImage, nullptr);
  EXPECT_NE(info.hbmMask, nullptr);  // loaded with a mask colour

  ASSERT_TRUE(ImageList_Destroy(images));
  // The handle is now unknown: every call refuses it.
  SetLastError(0);
  EXPECT_EQ(ImageList_GetImageCount(images), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(ImageList_Destroy(images));
  Canvas canvas(16, 18);
  EXPECT_FALSE(ImageList_Draw(images, 0, canvas.dc, 0, 0, ILD_NORMAL));
  EXPECT_FALSE(ImageList_GetIconSize(images, &cx, &cy));
  EXPECT_FALSE(ImageList_Draw(reinterpret_cast<HIMAGELIST>(&cx), 0, canvas.dc, 0, 0, ILD_NORMAL));
  // A new list does not take the old handle's place.
  HIMAGELIST again = Load();
  EXPECT_NE(again, images);
  ImageList_Destroy(again);
}

TEST_F(ImageListTest, DrawsEachStyle) {
  HIMAGELIST images = Load();
  ASSERT_NE(images, nullptr);
  struct Case {
    const char* name;
    UINT style;
    COLORREF bk;  // the list's background colour
    COLORREF inside, outside;
  };
  const COLORREF hl = GetSysColor(COLOR_HIGHLIGHT);
  const COLORREF blended = RGB((255 + GetRValue(hl)) / 2, GetGValue(hl) / 2, GetBValue(hl) / 2);
  const Case cases[] = {
      {"transparent", ILD_TRANSPARENT, CLR_NONE, kRed, kWhite},
      {"normal without background", ILD_NORMAL, CLR_NONE, kRed, kWhite},
      {"normal on background", ILD_NORMAL, kYellow, kRed, kYellow},
      {"transparent ignores background", ILD_TRANSPARENT, kYellow, kRed, kWhite},
      {"mask", ILD_MASK, CLR_NONE, RGB(0, 0, 0), kWhite},
      {"selected blends with the highlight", ILD_SELECTED | ILD_TRANSPARENT, CLR_NONE, blended, kWhite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImageList_SetBkColor(images, c.bk);
    Canvas canvas(40, 40);
    ASSERT_TRUE(ImageList_Draw(images, 0, canvas.dc, 10, 10, c.style));
    EXPECT_EQ(canvas.At(10 + kInside.x, 10 + kInside.y), c.inside);
    EXPECT_EQ(canvas.At(10 + kOutside.x, 10 + kOutside.y), c.outside);
    EXPECT_EQ(canvas.At(9, 9), kWhite);    // nothing outside the picture
    EXPECT_EQ(canvas.At(26, 28), kWhite);
  }
  // DrawEx limits the picture to its first dx x dy pixels.
  Canvas part(40, 40);
  ASSERT_TRUE(ImageList_DrawEx(images, 1, part.dc, 0, 0, 6, 6, CLR_NONE, CLR_NONE, ILD_NORMAL));
  EXPECT_EQ(part.At(5, 5), kGreen);
  EXPECT_EQ(part.At(7, 7), kWhite);
  // Indexes outside the list are refused.
  EXPECT_FALSE(ImageList_Draw(images, 4, part.dc, 0, 0, ILD_NORMAL));
  EXPECT_FALSE(ImageList_Draw(images, -1, part.dc, 0, 0, ILD_NORMAL));
  ImageList_Destroy(images);
}

TEST_F(ImageListTest, WithoutMaskColourPicturesAreOpaque) {
  HIMAGELIST images = Load(CLR_NONE);
  ASSERT_NE(images, nullptr);
  Canvas canvas(20, 20);
  ASSERT_TRUE(ImageList_Draw(images, 2, canvas.dc, 0, 0, ILD_TRANSPARENT));
  EXPECT_EQ(canvas.At(kInside.x, kInside.y), kBlue);
  EXPECT_EQ(canvas.At(kOutside.x, kOutside.y), kMagenta);
  ImageList_Destroy(images);
}

TEST_F(ImageListTest, DisabledDrawingEtchesDarkPixels) {
  HIMAGELIST images = Load();
  ASSERT_NE(images, nullptr);
  Canvas canvas(20, 20);
  ASSERT_TRUE(mfp::user::DrawImageDisabled(images, 3, canvas.dc, 0, 0));
  // The grey square in the shadow colour, its highlight one pixel down and
  // right showing past its edge, the transparent ground untouched.
  EXPECT_EQ(canvas.At(kInside.x, kInside.y), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(canvas.At(12, 14), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(canvas.At(kOutside.x, kOutside.y), kWhite);
  EXPECT_FALSE(mfp::user::DrawImageDisabled(images, 9, canvas.dc, 0, 0));
  ImageList_Destroy(images);
}

TEST_F(ImageListTest, AddReplaceRemoveAndCount) {
  HIMAGELIST images = ImageList_Create(16, 18, ILC_COLOR24 | ILC_MASK, 4, 4);
  ASSERT_NE(images, nullptr);
  HBITMAP strip = LoadBitmapW(module, MAKEINTRESOURCEW(IDB_IMAGES));
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(ImageList_AddMasked(images, strip, kMagenta), 0);
  EXPECT_EQ(ImageList_Add(images, strip, nullptr), 4);  // no mask given: opaque
  EXPECT_EQ(ImageList_GetImageCount(images), 8);

  auto colourOf = [&](int index, POINT at) {
    Canvas canvas(16, 18);
    EXPECT_TRUE(ImageList_Draw(images, index, canvas.dc, 0, 0, ILD_TRANSPARENT));
    return canvas.At(at.x, at.y);
  };
  EXPECT_EQ(colourOf(0, kOutside), kWhite);
  EXPECT_EQ(colourOf(4, kOutside), kMagenta);

  // Removing picture 1 moves the later ones down.
  ASSERT_TRUE(ImageList_Remove(images, 1));
  EXPECT_EQ(ImageList_GetImageCount(images), 7);
  EXPECT_EQ(colourOf(1, kInside), kBlue);
  // Replacing takes the bitmap's first picture.
  ASSERT_TRUE(ImageList_Replace(images, 1, strip, nullptr));
  EXPECT_EQ(colourOf(1, kInside), kRed);
  EXPECT_FALSE(ImageList_Replace(images, 7, strip, nullptr));
  // Growing adds empty (clear) pictures; shrinking drops the last ones.
  ASSERT_TRUE(ImageList_SetImageCount(images, 9));
  EXPECT_EQ(colourOf(8, kInside), kWhite);
  ASSERT_TRUE(ImageList_SetImageCount(images, 2));
  EXPECT_EQ(ImageList_GetImageCount(images), 2);
  EXPECT_FALSE(ImageList_Remove(images, 2));
  ASSERT_TRUE(ImageList_Remove(images, -1));
  EXPECT_EQ(ImageList_GetImageCount(images), 0);

  // Icons are scaled to the list's size.
  HICON icon = LoadIconW(nullptr, MAKEINTRESOURCEW(32512));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(ImageList_AddIcon(images, icon), 0);
  EXPECT_EQ(ImageList_ReplaceIcon(images, 0, icon), 0);
  EXPECT_EQ(ImageList_ReplaceIcon(images, 5, icon), -1);

  DeleteObject(strip);
  // A deleted bitmap is refused.
  SetLastError(0);
  EXPECT_EQ(ImageList_Add(images, strip, nullptr), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  ImageList_Destroy(images);
}

TEST_F(ImageListTest, RefusesBadSizesAndListsTooLargeToHold) {
  EXPECT_EQ(ImageList_Create(0, 16, ILC_COLOR, 1, 1), nullptr);
  EXPECT_EQ(ImageList_Create(16, 5000, ILC_COLOR, 1, 1), nullptr);
  // 17 pictures of 2048 x 2048 would take more than the list may hold;
  // nothing is allocated.
  HIMAGELIST big = ImageList_Create(2048, 2048, ILC_COLOR32, 1, 1);
  ASSERT_NE(big, nullptr);
  SetLastError(0);
  EXPECT_FALSE(ImageList_SetImageCount(big, 17));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_EQ(ImageList_GetImageCount(big), 0);
  ImageList_Destroy(big);
  // Pictures wider than the bitmap, a missing resource and icon resources
  // give no list.
  EXPECT_EQ(ImageList_LoadBitmapW(module, MAKEINTRESOURCEW(IDB_IMAGES), 65, 0, CLR_DEFAULT), nullptr);
  EXPECT_EQ(ImageList_LoadBitmapW(module, MAKEINTRESOURCEW(999), 16, 0, CLR_DEFAULT), nullptr);
  EXPECT_EQ(ImageList_LoadImageW(module, MAKEINTRESOURCEW(IDB_IMAGES), 16, 0, CLR_DEFAULT, IMAGE_ICON, 0), nullptr);
  // The ANSI form finds the same resource.
  HIMAGELIST ansi = ImageList_LoadBitmapA(module, MAKEINTRESOURCEA(IDB_IMAGES), 32, 0, CLR_DEFAULT);
  ASSERT_NE(ansi, nullptr);
  EXPECT_EQ(ImageList_GetImageCount(ansi), 2);
  ImageList_Destroy(ansi);
}

}  // namespace
