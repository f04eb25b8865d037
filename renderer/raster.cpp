// Raster mode page output.
#include "renderer.h"

// The page bitmap is not sent yet: the page goes out blank.
void SendRasterPage(DEVDATA* /*pdev*/, SURFOBJ* /*pso*/) {}
