# The Windows build: the installer and its tests.

enable_language(RC)

# ---- How the shipped programs are compiled and linked
# Size is a feature: -Os with function sections that --gc-sections drops when
# unused; no unwind tables (nothing throws, and the build has no debugger's
# use for them); no compiler version string in every object. No data
# sections: MinGW's GCC puts every variable, a zero-filled one too, in a
# .data$name section of its own, which takes its room in the file.
set(PRODUCT_SIZE_OPTIONS
    -Os -ffunction-sections -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-ident)
set(PRODUCT_COMPILE_OPTIONS
    ${PRODUCT_SIZE_OPTIONS} -fno-exceptions -fno-rtti
    -Wall -Wextra -Wno-cast-function-type)
# Win32 keeps the stack 4-byte aligned, and nothing of ours needs more: GCC's
# default of 16 bytes only adds realigning and padding to every frame.
# (zlib keeps its own options.)
list(APPEND PRODUCT_COMPILE_OPTIONS -mpreferred-stack-boundary=2)
# Nor does it need GCC's default of 32-byte alignment for every array of 32
# bytes or more, texts included: on those the padding between texts was
# about a tenth of the constant data.
list(APPEND PRODUCT_COMPILE_OPTIONS -malign-data=abi)
# No frame pointer: GCC keeps one by default for this target, even at -Os, a
# push, a move and a leave in every function with a frame (about 300 bytes
# of our code). Not for zlib, whose -O2 and -O3 code grows without it.
list(APPEND PRODUCT_COMPILE_OPTIONS -fomit-frame-pointer)
# No tail calls: with the arguments pushed, a call in tail position has to
# move its arguments into the caller's own before it jumps, longer than the
# call and return it saves (about 50 bytes of our code).
list(APPEND PRODUCT_COMPILE_OPTIONS -fno-optimize-sibling-calls)
# No jump tables for a switch: each is an address and a base relocation per
# case, and our switches have a few cases (code as long, 40 bytes fewer of
# tables and relocations).
list(APPEND PRODUCT_COMPILE_OPTIONS -fno-jump-tables)
# Arguments pushed before each call rather than stored into room kept below
# every frame: a push of a register is one byte where a store is four, and
# the frames lose that room (about 4 KiB of our code). GCC keeps the room
# (-maccumulate-outgoing-args) whenever it may probe the stack, so the
# probes are off: Windows commits the stack a guard page at a time, and only
# a frame of about 4 KB or more can step past the guard page, which the
# build refuses here (-Werror=frame-larger-than). A source that needs such a
# frame keeps the probes: PRODUCT_PROBED_STACK_OPTIONS on that file.
# A variable-length array (or alloca) would be a frame of any size that no
# check here sees, so there are none (-Werror=vla).
set(PRODUCT_UNPROBED_STACK_OPTIONS
    -mno-stack-arg-probe -mno-accumulate-outgoing-args -Werror=frame-larger-than=3072 -Werror=vla)
list(APPEND PRODUCT_COMPILE_OPTIONS ${PRODUCT_UNPROBED_STACK_OPTIONS})
set(PRODUCT_PROBED_STACK_OPTIONS -mstack-arg-probe -maccumulate-outgoing-args -Wno-frame-larger-than)
# Static run time: the programs may import system DLLs only. The base
# relocations stay (-s strips symbols, not .reloc) so that the system can
# load the program at a random address (--dynamicbase), and the data is
# marked not executable (--nxcompat). Data imported from a DLL without
# dllimport fails to link (--disable-auto-import) rather than needing the C
# runtime's start-up to patch the references, which our entry does not do.
# (--disable-runtime-pseudo-reloc would also make ld merge .rdata into the
# writable .data.)
set(PRODUCT_LINK_OPTIONS
    -static -static-libgcc -static-libstdc++ -Wl,--gc-sections -s
    -Wl,--dynamicbase -Wl,--nxcompat -Wl,--disable-auto-import)

# Reproducible builds: one commit gives the same bytes wherever and whenever
# it is built (tools/check-reproducible). The linker writes no time stamp
# into the PE header (the PE checksum then follows the content alone); no
# path of the source or build folder reaches the code (__FILE__, assert);
# the one time the build writes is SOURCE_DATE_EPOCH (cmake/source_date.cmake).
# windres writes no time stamp and no path into the resources it compiles.
list(APPEND PRODUCT_COMPILE_OPTIONS
    -ffile-prefix-map=${CMAKE_SOURCE_DIR}/= -ffile-prefix-map=${CMAKE_BINARY_DIR}/=)
list(APPEND PRODUCT_LINK_OPTIONS -Wl,--no-insert-timestamp)
include(cmake/source_date.cmake)

include(cmake/zlib.cmake)

find_program(ADVZIP advzip REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# Tests run under Wine, each in a fresh prefix copied from this build's
# template (tools/wine-run).
set(WINE_TEMPLATE_DIR ${CMAKE_BINARY_DIR}/wine)
configure_file(tools/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)

set(PACKAGE_ARCHIVE "" CACHE FILEPATH
    "A ready payload archive to embed instead of the one built from payload/")

include(cmake/signing.cmake)
include(resources/texts.cmake)

add_subdirectory(system)
add_subdirectory(base)
add_subdirectory(package)
add_subdirectory(install)
add_subdirectory(shell)
add_subdirectory(chooser)
add_subdirectory(pages)
add_subdirectory(resources)
add_subdirectory(program)
add_subdirectory(tests)
