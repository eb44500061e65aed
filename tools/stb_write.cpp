// The one definition of stb_image_write (Debian's libstb-dev header) for the
// tools that write PNGs. Third-party code: built without our warning flags.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
