# The release packages, built by `cmake --build --preset X --target package`:
# natively a Debian package of morva-pack (its library dependencies found by
# dpkg-shlibdeps), for Windows a zip of both exes and the README as a text
# file with Windows line ends.
set(CPACK_PACKAGE_VERSION 4.0)
set(CPACK_PACKAGE_VENDOR "MORVA")
set(CPACK_PACKAGE_CONTACT "MORVA helper developers <morva@localhost>")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(readme_text ${CMAKE_BINARY_DIR}/README.txt)
  file(READ ${CMAKE_SOURCE_DIR}/README.md readme)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/README.md)
  string(REPLACE "\n" "\r\n" readme "${readme}")
  # A byte order mark, so that Notepad on a Chinese Windows reads UTF-8.
  string(ASCII 239 187 191 byte_order_mark)
  file(WRITE ${readme_text} "${byte_order_mark}${readme}")
  install(FILES ${readme_text} DESTINATION .)

  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME morva-helper)
  set(CPACK_PACKAGE_FILE_NAME morva-helper-${CPACK_PACKAGE_VERSION}-win32)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME morva-pack)
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
      "packs and restores files in the MORVA packed format")
  set(CPACK_PACKAGE_DESCRIPTION
      "morva-pack packs files into the packed format that the MORVA interpreter
reads and restores them, byte for byte as the MORVA helper window does, and
gives the window's text codes: MD5, Base64 in two bit orders and the machine
hardware code.")
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
endif()

include(CPack)
