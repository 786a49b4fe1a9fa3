# Turns one binary file into a C++ source that defines a byte array and registers it by name.
# Called at build time: cmake -DINPUT=file -DOUTPUT=file.cpp -DNAME=resource-name -DSYMBOL=id -P embed.cmake
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hexLength)
math(EXPR size "${hexLength} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){24})" "\\1\n  " bytes "${bytes}")
file(WRITE ${OUTPUT} "// Generated from ${NAME}; do not edit.\n#include \"resources/embedded_resources.h\"\n\nnamespace kestin::resources::detail {\n"
  "alignas(8) static const unsigned char ${SYMBOL}[${size}] = {\n  ${bytes}\n};\n"
  "extern const EmbeddedResource k_${SYMBOL} = {\"${NAME}\", ${SYMBOL}, ${size}};\n}\n")
