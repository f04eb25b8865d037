// The watermark placement rule shared by the previews and the printed page.
#include <gtest/gtest.h>

#include <cmath>

#include "watermark_place.h"
#include "copy_value.h"

// Whatever the angle, the rotated text's centre is the box's centre: from the
// start point, half the text along its direction and half its height across.
TEST(WatermarkPlacement, RotatedTextIsCentredInTheBox) {
  const RECT box{100, 50, 700, 950};
  const double cx = (box.left + box.right) / 2.0;
  const double cy = (box.top + box.bottom) / 2.0;
  for (LONG angle = -1800; angle <= 1800; angle += 150) {
    for (const SIZE text : {SIZE{400, 60}, SIZE{90, 30}, SIZE{30, 90}}) {
      const POINT o = TextOriginForAngle(box, angle, text.cx, text.cy);
      const double a = (angle / 10) * M_PI / 180.0;
      // Along the text: (cos a, -sin a) with y down; down the text: (sin a, cos a).
      const double centreX = o.x + text.cx / 2.0 * std::cos(a) + text.cy / 2.0 * std::sin(a);
      const double centreY = o.y - text.cx / 2.0 * std::sin(a) + text.cy / 2.0 * std::cos(a);
      EXPECT_NEAR(centreX, cx, 1.5) << angle << " " << text.cx << "x" << text.cy;
      EXPECT_NEAR(centreY, cy, 1.5) << angle << " " << text.cx << "x" << text.cy;
    }
  }
  // Only whole degrees count: 455 tenths is 45 degrees.
  const POINT a = TextOriginForAngle(box, 450, 400, 60);
  const POINT b = TextOriginForAngle(box, 455, 400, 60);
  EXPECT_EQ(mfptest::Copy(a.x),mfptest::Copy(b.x));
  EXPECT_EQ(mfptest::Copy(a.y),mfptest::Copy(b.y));
}

TEST(WatermarkPlacement, HeightAndOffsetsInDeviceUnits) {
  // 48 points at 600 and 400 dots per inch, truncated towards zero.
  EXPECT_EQ(WatermarkFontHeight(-48, 600, 1.0), -400);
  EXPECT_EQ(WatermarkFontHeight(-48, 400, 1.0), -266);
  EXPECT_EQ(WatermarkFontHeight(-48, 600, 0.5), -200);
  // An offset of one inch moves the text by the resolution; a centred record ignores it.
  const RECT page{0, 0, 4760, 6400};
  WMPLACEFIELDS fields{-48, 0, 0, 10, -5};
  const POINT centred = TextOriginForAngle(page, 0, 1000, 200);
  POINT moved = WatermarkTextOrigin(fields, page, SIZE{1000, 200}, 600, 1.0);
  EXPECT_EQ(mfptest::Copy(moved.x - centred.x), 600);
  EXPECT_EQ(mfptest::Copy(moved.y - centred.y), -300);
  fields.bCentred = 1;
  moved = WatermarkTextOrigin(fields, page, SIZE{1000, 200}, 600, 1.0);
  EXPECT_EQ(mfptest::Copy(moved.x),mfptest::Copy(centred.x));
  EXPECT_EQ(mfptest::Copy(moved.y),mfptest::Copy(centred.y));
}
