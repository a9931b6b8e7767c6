# zlib's raw inflate, compiled here from the sources of Debian's zlib
# package (unpacked by tools/setup, which pins the version and checks the
# upstream tarball) with the product's size options. Only the files that
# inflate needs are compiled (and crc32.c, below), and function sections let
# the linker keep just inflateInit2_, inflate and inflateEnd with what they
# call. adler32.c is not compiled: raw inflate never computes an Adler-32,
# and package/zlib_adler32.c stands in for the name inflate refers to.
#
# crc32.c is compiled for the tests and benchmarks, which check the
# program's own CRC-32 (package/crc32.cpp) against zlib's; the programs do
# not link it. zlib's braided CRC-32 runs about twice as fast as ours,
# but it is about 2 KB of code against 256 bytes.
#
# zlib's own options: NO_GZIP drops inflate's gzip header code; BUILDFIXED
# and DYNAMIC_CRC_TABLE compute the fixed Huffman tables and the CRC-32
# tables on first use into zero-filled memory instead of storing about 7 KB
# of them in the file.
#
# Speed: inflate_fast, the loop that extraction spends its time in, keeps
# zlib's own optimisation (-O2): at -Os it is about a fifth slower. crc32.c
# keeps -O3, as the benchmarks compare against zlib at its fastest.
#
# Its frames are small, so it pushes call arguments like our code does
# (PRODUCT_UNPROBED_STACK_OPTIONS in cmake/windows.cmake): inflate.c and
# inftrees.c about 130 bytes smaller, the two loops unchanged.

set(ZLIB_SOURCE_DIR /usr/local/src/zlib-1.2.13.dfsg-1 CACHE PATH
    "zlib's sources, unpacked from Debian's source package by tools/setup")
if(NOT EXISTS ${ZLIB_SOURCE_DIR}/inflate.c)
    message(FATAL_ERROR "No zlib sources in ${ZLIB_SOURCE_DIR}: run tools/setup")
endif()

add_library(zlib_inflate STATIC
    ${ZLIB_SOURCE_DIR}/inflate.c
    ${ZLIB_SOURCE_DIR}/inftrees.c
    ${ZLIB_SOURCE_DIR}/inffast.c
    ${ZLIB_SOURCE_DIR}/crc32.c
    ${ZLIB_SOURCE_DIR}/zutil.c
    ${CMAKE_SOURCE_DIR}/package/zlib_adler32.c
)
target_compile_options(zlib_inflate PRIVATE ${PRODUCT_SIZE_OPTIONS} ${PRODUCT_UNPROBED_STACK_OPTIONS} -fno-data-sections)
target_compile_definitions(zlib_inflate PRIVATE NO_GZIP BUILDFIXED DYNAMIC_CRC_TABLE)
set_source_files_properties(${ZLIB_SOURCE_DIR}/crc32.c PROPERTIES COMPILE_OPTIONS -O3)
set_source_files_properties(${ZLIB_SOURCE_DIR}/inffast.c PROPERTIES COMPILE_OPTIONS -O2)
# The tables of inflate and inftrees (arrays of 16-bit values) need no more
# than their type's alignment; GCC's default of 32 bytes for any array of 32
# bytes or more pads each of them. The CRC-32 tables keep the default.
# inftrees.c also gets a section for each variable, so that the linker drops
# its copyright text (inflate_copyright, 47 bytes), which nothing refers to;
# its tables are constants, in .rdata sections that take no extra room.
set_source_files_properties(${ZLIB_SOURCE_DIR}/inflate.c PROPERTIES COMPILE_OPTIONS -malign-data=abi)
set_source_files_properties(${ZLIB_SOURCE_DIR}/inftrees.c PROPERTIES COMPILE_OPTIONS "-malign-data=abi;-fdata-sections")
target_include_directories(zlib_inflate SYSTEM PUBLIC ${ZLIB_SOURCE_DIR})

# The names the rest of the build links and includes zlib by.
set(ZLIB_STATIC zlib_inflate)
set(ZLIB_INCLUDE ${ZLIB_SOURCE_DIR})
