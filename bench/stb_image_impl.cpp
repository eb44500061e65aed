// The one definition of stb_image (Debian's libstb-dev header) for the BMP
// benchmark's comparison. Third-party code: built without our warning flags.
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
