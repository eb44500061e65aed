// The one definition of stb_image (Debian's libstb-dev header), PNG only, for
// the test that reads the technique tool's pictures. Third-party code: built
// without our warning flags.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
