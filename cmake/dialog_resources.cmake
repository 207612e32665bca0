# Writes the Windows resource script of the window from the dialog
# templates in res/dialogs/*.json, the same files the Qt window reads:
#
#   cmake -DDIALOGS="a.json;b.json" -DOUTPUT=veltrona.rc
#         [-DICON=142.ico] [-DBITMAP=146.bmp] [-DLARGER_BITMAPS="146-150.bmp;..."]
#         [-DMANIFEST=x.manifest]
#         [-DVERSION=1.1.2.3] -P cmake/dialog_resources.cmake
#
# Each template becomes a DIALOGEX resource numbered like the template; the
# optional files become ICON 142, BITMAP 146, the manifest (RT_MANIFEST 1)
# and a VERSIONINFO. A template the script cannot map fails the run with a
# message naming the file and the control, so a bad template breaks the
# build instead of giving a dialog Windows cannot create.
cmake_minimum_required(VERSION 3.25)

set(icon_id 142)
set(bitmap_id 146)

function(fail file message)
  message(FATAL_ERROR "${file}: ${message}")
endfunction()

# A text as an .rc string literal: the resource compiler reads backslash
# escapes, and a quote inside a string is written twice.
function(rc_string out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\"\"" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  string(REPLACE "\t" "\\t" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

# Reads an optional member; `fallback` when the template lacks it.
function(json_optional out json key fallback)
  string(JSON value ERROR_VARIABLE error GET "${json}" ${key})
  if(error)
    set(value "${fallback}")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

function(json_required out file json key)
  string(JSON value ERROR_VARIABLE error GET "${json}" ${key})
  if(error)
    fail("${file}" "no \"${key}\"")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# A JSON array of `count` whole numbers as a CMake list.
function(json_numbers out file json key count)
  string(JSON type ERROR_VARIABLE error TYPE "${json}" ${key})
  if(error OR NOT type STREQUAL "ARRAY")
    fail("${file}" "\"${key}\" is not a list of ${count} numbers")
  endif()
  string(JSON length LENGTH "${json}" ${key})
  if(NOT length EQUAL count)
    fail("${file}" "\"${key}\" is not a list of ${count} numbers")
  endif()
  set(numbers "")
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON element_type TYPE "${json}" ${key} ${i})
    string(JSON n GET "${json}" ${key} ${i})
    if(NOT element_type STREQUAL "NUMBER" OR NOT n MATCHES "^-?[0-9]+$")
      fail("${file}" "\"${key}\" is not a list of ${count} numbers")
    endif()
    list(APPEND numbers ${n})
  endforeach()
  set(${out} "${numbers}" PARENT_SCOPE)
endfunction()

# Window class and style bits for one control. Every control is a visible
# child unless the template hides it.
function(control_class_and_style out_class out_style file control where)
  json_required(kind "${file}" "${control}" kind)
  json_optional(align "${control}" align left)
  json_optional(notify "${control}" notify OFF)
  json_optional(wrap "${control}" wrap OFF)
  set(style "")
  if(kind STREQUAL "tab")
    set(class "SysTabControl32")
    # The pages lie on the tab control as its siblings: without clipping,
    # the tab control paints its frame over them.
    list(APPEND style WS_CLIPSIBLINGS)
  elseif(kind STREQUAL "dropdown")
    # The template's height is the height of the list that drops down.
    set(class "ComboBox")
    list(APPEND style CBS_DROPDOWNLIST WS_VSCROLL)
  elseif(kind STREQUAL "button")
    set(class "Button")
    list(APPEND style BS_PUSHBUTTON)
  elseif(kind STREQUAL "edit")
    set(class "Edit")
    list(APPEND style ES_LEFT ES_AUTOHSCROLL WS_BORDER)
  elseif(kind STREQUAL "groupbox")
    set(class "Button")
    list(APPEND style BS_GROUPBOX)
  elseif(kind STREQUAL "checkbox")
    set(class "Button")
    list(APPEND style BS_AUTOCHECKBOX)
  elseif(kind STREQUAL "progress")
    set(class "msctls_progress32")
    list(APPEND style WS_BORDER)
  elseif(kind STREQUAL "picture")
    set(class "Static")
    list(APPEND style SS_BITMAP)
  elseif(kind STREQUAL "label")
    set(class "Static")
    # A static control wraps at word boundaries unless told not to; only
    # left-aligned text has a style that does not wrap.
    if(align STREQUAL "left")
      if(wrap)
        list(APPEND style SS_LEFT)
      else()
        list(APPEND style SS_LEFTNOWORDWRAP)
      endif()
    elseif(align STREQUAL "right")
      list(APPEND style SS_RIGHT)
    elseif(align STREQUAL "center")
      list(APPEND style SS_CENTER)
    else()
      fail("${file}" "${where}: unknown alignment \"${align}\"")
    endif()
    if(notify)
      list(APPEND style SS_NOTIFY)
    endif()
  else()
    fail("${file}" "${where}: unknown kind \"${kind}\"")
  endif()

  json_optional(tabstop "${control}" tabstop OFF)
  if(tabstop)
    list(APPEND style WS_TABSTOP)
  endif()
  json_optional(visible "${control}" visible ON)
  if(NOT visible)
    # The resource compiler makes every CONTROL visible unless told not to.
    list(APPEND style "NOT WS_VISIBLE")
  endif()
  if(NOT style)
    set(style 0)
  endif()
  list(JOIN style " | " style)
  set(${out_class} "${class}" PARENT_SCOPE)
  set(${out_style} "${style}" PARENT_SCOPE)
endfunction()

# One CONTROL line; a picture's text names its bitmap resource.
function(control_line out file control index)
  set(where "control ${index}")
  json_optional(id "${control}" id -1)
  if(NOT id MATCHES "^-?[0-9]+$")
    fail("${file}" "${where}: id \"${id}\" is not a number")
  endif()
  set(where "control ${index} (id ${id})")
  control_class_and_style(class style "${file}" "${control}" "${where}")
  json_numbers(rect "${file}" "${control}" rect 4)
  list(JOIN rect ", " rect)
  json_required(kind "${file}" "${control}" kind)
  if(kind STREQUAL "picture")
    json_optional(text "${control}" bitmap ${bitmap_id})
    if(NOT text MATCHES "^[0-9]+$")
      fail("${file}" "${where}: bitmap \"${text}\" is not a resource number")
    endif()
  else()
    json_optional(text "${control}" text "")
    rc_string(text "${text}")
  endif()
  if(id EQUAL -1)
    set(id IDC_STATIC)
  endif()
  set(${out} "    CONTROL ${text}, ${id}, \"${class}\", ${style}, ${rect}\n" PARENT_SCOPE)
endfunction()

# Dialog styles by the window's role: the main window is a fixed-size
# application window the program shows itself; a page is a borderless child
# of the tab host, hidden until the host shows it; a message is a top-level
# dialog of its own, hidden until it has its text.
function(dialog_style out_style out_exstyle file kind)
  if(kind STREQUAL "main")
    set(style WS_POPUP WS_CAPTION WS_SYSMENU WS_MINIMIZEBOX DS_MODALFRAME)
    set(exstyle WS_EX_APPWINDOW)
  elseif(kind STREQUAL "page")
    set(style WS_CHILD DS_CONTROL)
    set(exstyle "")
  elseif(kind STREQUAL "message")
    set(style WS_POPUP WS_CAPTION WS_SYSMENU DS_MODALFRAME)
    set(exstyle "")
  else()
    fail("${file}" "unknown window kind \"${kind}\" (main, page or message)")
  endif()
  set(${out_style} "${style}" PARENT_SCOPE)
  set(${out_exstyle} "${exstyle}" PARENT_SCOPE)
endfunction()

function(dialog_resource out file)
  file(READ "${file}" json)
  string(JSON error_check ERROR_VARIABLE error TYPE "${json}")
  if(error)
    fail("${file}" "not JSON: ${error}")
  endif()
  json_required(number "${file}" "${json}" number)
  if(NOT number MATCHES "^[0-9]+$")
    fail("${file}" "number \"${number}\" is not a resource number")
  endif()
  json_numbers(size "${file}" "${json}" size 2)
  list(JOIN size ", " size)
  json_required(window "${file}" "${json}" window)
  dialog_style(style exstyle "${file}" "${window}")

  # A window whose tab control has pages as siblings clips them too, as
  # the tab control does.
  string(JSON count ERROR_VARIABLE error LENGTH "${json}" controls)
  if(NOT error AND count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      string(JSON kind ERROR_VARIABLE error GET "${json}" controls ${i} kind)
      if(kind STREQUAL "tab")
        list(APPEND style WS_CLIPSIBLINGS)
        break()
      endif()
    endforeach()
  endif()

  json_required(font "${file}" "${json}" font)
  json_required(face "${file}" "${font}" face)
  json_optional(points "${font}" points 8)
  # "MS Shell Dlg" is the face Windows maps to its current dialog font;
  # DS_SHELLFONT asks for exactly that mapping.
  if(face STREQUAL "MS Shell Dlg")
    list(APPEND style DS_SHELLFONT)
  else()
    list(APPEND style DS_SETFONT)
  endif()
  list(JOIN style " | " style)
  rc_string(face "${face}")

  set(rc "${number} DIALOGEX 0, 0, ${size}\n")
  string(APPEND rc "STYLE ${style}\n")
  if(exstyle)
    list(JOIN exstyle " | " exstyle)
    string(APPEND rc "EXSTYLE ${exstyle}\n")
  endif()
  json_optional(caption "${json}" caption "")
  if(NOT caption STREQUAL "")
    rc_string(caption "${caption}")
    string(APPEND rc "CAPTION ${caption}\n")
  endif()
  string(APPEND rc "FONT ${points}, ${face}, 0, 0, 0x1\n")
  string(APPEND rc "BEGIN\n")
  string(JSON count ERROR_VARIABLE error LENGTH "${json}" controls)
  if(error)
    fail("${file}" "no \"controls\" list")
  endif()
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      string(JSON control GET "${json}" controls ${i})
      control_line(line "${file}" "${control}" ${i})
      string(APPEND rc "${line}")
    endforeach()
  endif()
  string(APPEND rc "END\n\n")
  set(${out} "${rc}" PARENT_SCOPE)
endfunction()

function(version_resource out version)
  if(NOT version MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+$")
    message(FATAL_ERROR "version \"${version}\" is not four numbers a.b.c.d")
  endif()
  string(REPLACE "." "," commas "${version}")
  set(${out} "1 VERSIONINFO
FILEVERSION ${commas}
PRODUCTVERSION ${commas}
FILEFLAGSMASK VS_FFI_FILEFLAGSMASK
FILEFLAGS 0
FILEOS VOS_NT_WINDOWS32
FILETYPE VFT_APP
FILESUBTYPE VFT2_UNKNOWN
BEGIN
    BLOCK \"StringFileInfo\"
    BEGIN
        BLOCK \"040904b0\"
        BEGIN
            VALUE \"FileDescription\", \"Veltrona firmware update tool\"
            VALUE \"FileVersion\", \"${version}\"
            VALUE \"InternalName\", \"veltrona\"
            VALUE \"OriginalFilename\", \"veltrona.exe\"
            VALUE \"ProductName\", \"Veltrona\"
            VALUE \"ProductVersion\", \"${version}\"
        END
    END
    BLOCK \"VarFileInfo\"
    BEGIN
        VALUE \"Translation\", 0x409, 1200
    END
END
" PARENT_SCOPE)
endfunction()

if(NOT DEFINED OUTPUT OR NOT DEFINED DIALOGS)
  message(FATAL_ERROR "usage: cmake -DDIALOGS=<json;...> -DOUTPUT=<file.rc> [-DICON=..] [-DBITMAP=..] [-DMANIFEST=..] [-DVERSION=..] -P dialog_resources.cmake")
endif()

set(rc "// Generated from the dialog templates by dialog_resources.cmake; edit the templates.
#pragma code_page(65001)
#include <windows.h>
#include <commctrl.h>
#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

")
foreach(file ${DIALOGS})
  dialog_resource(dialog "${file}")
  string(APPEND rc "${dialog}")
endforeach()
# A resource whose data is a file.
function(append_file_resource id type path)
  if(path)
    rc_string(path "${path}")
    string(APPEND rc "${id} ${type} ${path}\n")
    set(rc "${rc}" PARENT_SCOPE)
  endif()
endfunction()
append_file_resource(${icon_id} ICON "${ICON}")
append_file_resource(${bitmap_id} BITMAP "${BITMAP}")
# The picture for larger scales, NNN-PPP.bmp for bitmap NNN at PPP %, named
# PICTURENNN_PPP: the window picks the one for the screen's resolution.
foreach(larger ${LARGER_BITMAPS})
  get_filename_component(stem "${larger}" NAME_WE)
  if(NOT stem MATCHES "^([0-9]+)-([0-9]+)$")
    message(FATAL_ERROR "${larger}: a larger picture is named NNN-PPP.bmp (bitmap, percent)")
  endif()
  append_file_resource(PICTURE${CMAKE_MATCH_1}_${CMAKE_MATCH_2} BITMAP "${larger}")
endforeach()
append_file_resource(1 RT_MANIFEST "${MANIFEST}")
if(VERSION)
  version_resource(version "${VERSION}")
  string(APPEND rc "\n${version}")
endif()

file(WRITE "${OUTPUT}" "${rc}")
