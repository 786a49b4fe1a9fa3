#pragma once
// stb_image_write (Debian's libstb-dev) for the test PNG files; not our code, so its warnings
// are not ours either.
#pragma GCC system_header
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
