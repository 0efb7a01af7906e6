cmake_minimum_required(VERSION 3.25)
# Installs the build into a fresh folder and checks that a desktop finds the
# programs, the launcher and the icon there.
file(REMOVE_RECURSE "${ZIEL}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${ZIEL}"
                RESULT_VARIABLE ergebnis OUTPUT_QUIET)
if(NOT ergebnis EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${ergebnis}")
endif()

foreach(programm IN LISTS PROGRAMME)
  if(NOT EXISTS "${ZIEL}/bin/${programm}" OR IS_DIRECTORY "${ZIEL}/bin/${programm}")
    message(FATAL_ERROR "program not installed: ${programm}")
  endif()
endforeach()

if("stammlader" IN_LIST PROGRAMME)
  set(starter "${ZIEL}/share/applications/stammlader.desktop")
  if(NOT EXISTS "${starter}")
    message(FATAL_ERROR "no launcher: ${starter}")
  endif()
  file(STRINGS "${starter}" zeilen)
  foreach(erwartet "[Desktop Entry]" "Type=Application" "Exec=stammlader" "Icon=stammlader")
    list(FIND zeilen "${erwartet}" stelle)
    if(stelle LESS 0)
      message(FATAL_ERROR "launcher lacks '${erwartet}'")
    endif()
  endforeach()
endif()

if("stammlader" IN_LIST PROGRAMME)
  # what the window creates a local server from, and a delivery to try
  foreach(datei share/stammlader/katalog.json share/stammlader/demo/DXImport.cfg
                share/stammlader/demo/ImportDaten/ImportStammDaten.kon)
    if(NOT EXISTS "${ZIEL}/${datei}")
      message(FATAL_ERROR "not installed: ${datei}")
    endif()
  endforeach()
endif()

foreach(groesse 48 128 256)
  set(symbol "${ZIEL}/share/icons/hicolor/${groesse}x${groesse}/apps/stammlader.png")
  if(NOT EXISTS "${symbol}")
    message(FATAL_ERROR "no icon: ${symbol}")
  endif()
  # PNG signature, then the IHDR width as a 32-bit big-endian number
  file(READ "${symbol}" kopf LIMIT 24 HEX)
  string(SUBSTRING "${kopf}" 0 16 signatur)
  string(SUBSTRING "${kopf}" 32 8 breite)
  math(EXPR breite "0x${breite}")
  if(NOT signatur STREQUAL "89504e470d0a1a0a" OR NOT breite EQUAL groesse)
    message(FATAL_ERROR "icon is not a ${groesse} pixel PNG: ${symbol}")
  endif()
endforeach()
