/* The decoder's formats, in the order it tries them (stbi__load_main, and stbi__info_main for
   the probes). This list is the one place that order is written: the enum of formats, their
   figures (formats.h), the pre-scan's tests (prescan.cpp) and the glue's calls into the
   decoder (stb/stb_image.c) are each made from it. C and C++ read it alike. */
#pragma once

#define PINDREL_FORMATS(X) X(png) X(bmp) X(gif) X(psd) X(pic) X(jpeg) X(pnm) X(hdr) X(tga)
