# Writes a source file holding the square images of the HTML pages as byte
# arrays, so that the program carries them and needs no installed copy
# (cmake -P with IMAGES, the image files separated by "|", and OUTPUT).
string(REPLACE "|" ";" images "${IMAGES}")
set(arrays "")
set(table "")
foreach(image ${images})
  get_filename_component(name ${image} NAME)
  string(MAKE_C_IDENTIFIER ${name} id)
  file(READ ${image} hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND arrays "const unsigned char k_${id}[${size}] = {${bytes}};\n")
  string(APPEND table "    {\"${name}\", k_${id}, ${size}},\n")
endforeach()
file(WRITE ${OUTPUT}.new "// Generated from src/bitmaps at build time; do not edit.\n#include \"console/html.h\"\n\nnamespace {\n${arrays}\nconst SquareImage kImages[] = {\n${table}};\n}  // namespace\n\nstd::span<const SquareImage> SquareImages() { return kImages; }\n")
file(RENAME ${OUTPUT}.new ${OUTPUT})
