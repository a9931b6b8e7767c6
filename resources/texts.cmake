# The texts a user reads, one file per program and language in
# resources/texts/ (PROGRAM.LANGUAGE.txt, English the reference): each becomes
# a blob that the program's resource script embeds as its TEXTS resource of
# that language, and the English file the header that numbers them
# (installer_texts.h, uninstaller_texts.h), in texts/ of the build.
set(TEXTS_DIR ${CMAKE_BINARY_DIR}/texts)
set(TEXT_LANGUAGES en it)
file(MAKE_DIRECTORY ${TEXTS_DIR})
include_directories(${TEXTS_DIR})

foreach(program installer uninstaller)
    set(arguments)
    set(sources)
    set(outputs ${TEXTS_DIR}/${program}_texts.h)
    foreach(language ${TEXT_LANGUAGES})
        set(source ${CMAKE_SOURCE_DIR}/resources/texts/${program}.${language}.txt)
        list(APPEND arguments ${source}=${TEXTS_DIR}/${program}.${language}.bin)
        list(APPEND sources ${source})
        list(APPEND outputs ${TEXTS_DIR}/${program}.${language}.bin)
    endforeach()
    string(TOUPPER ${program} upper)
    set(${upper}_TEXTS ${outputs})
    add_custom_command(
        OUTPUT ${outputs}
        COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/make_texts.py ${TEXTS_DIR}/${program}_texts.h
                ${program}Text ${arguments}
        DEPENDS ${CMAKE_SOURCE_DIR}/tools/make_texts.py ${sources}
        COMMENT "Writing the ${program}'s texts")
    add_custom_target(${program}_texts DEPENDS ${outputs})
endforeach()
