# The window's Windows resources: the dialogs from res/dialogs/*.json, the
# icon, the version page's picture, the common-controls manifest and the
# version. The resource script is generated at build time by
# dialog_resources.cmake and compiled by windres.
#
#   veltrona_add_window_resources(<executable>)
#
# Resources must go into the executable itself: the linker drops an object
# of a static library that no code refers to, and nothing refers to a
# resource by symbol.
# Resource scripts are a language of their own; enabled here, at the top of
# the build, so every folder below can use them.
enable_language(RC)

set(VELTRONA_RESOURCE_GENERATOR ${CMAKE_CURRENT_LIST_DIR}/dialog_resources.cmake)

function(veltrona_add_window_resources target)
  set(res ${PROJECT_SOURCE_DIR}/res)
  file(GLOB dialogs CONFIGURE_DEPENDS ${res}/dialogs/*.json)
  list(SORT dialogs)
  set(icon ${res}/icons/142.ico)
  set(bitmap ${res}/pictures/146.bmp)
  set(larger_bitmaps ${res}/pictures/146-150.bmp ${res}/pictures/146-200.bmp)
  set(manifest ${res}/veltrona.exe.manifest)
  # One script per target: a generated file may feed targets of one folder
  # only.
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources/veltrona.rc)
  add_custom_command(
    OUTPUT ${rc}
    COMMAND ${CMAKE_COMMAND} "-DDIALOGS=${dialogs}" -DOUTPUT=${rc}
            -DICON=${icon} -DBITMAP=${bitmap} "-DLARGER_BITMAPS=${larger_bitmaps}" -DMANIFEST=${manifest}
            -DVERSION=${PROJECT_VERSION} -P ${VELTRONA_RESOURCE_GENERATOR}
    DEPENDS ${dialogs} ${VELTRONA_RESOURCE_GENERATOR}
    COMMENT "Generating the window's resources for ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${rc})
  # windres does not see through the script into the files it names.
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${icon};${bitmap};${larger_bitmaps};${manifest}")
endfunction()
