# Install step of the manual page and the xboard plugin file: both name the
# installed paths, so they are written at install time for the prefix in
# use (make install's PREFIX, /usr in the Debian package). Expects
# TORVO_SOURCE_DIR and TORVO_BINARY_DIR; the version is read again here.
include(${TORVO_SOURCE_DIR}/cmake/torvo_version.cmake)
torvo_version_text(${TORVO_SOURCE_DIR} ${TORVO_FALLBACK_VERSION} VERSION)
set(PREFIX ${CMAKE_INSTALL_PREFIX})
set(staged ${TORVO_BINARY_DIR}/installed_pages)
configure_file(${TORVO_SOURCE_DIR}/dist/torvo.6.in ${staged}/torvo.6 @ONLY)
configure_file(${TORVO_SOURCE_DIR}/dist/torvo.eng.in ${staged}/torvo.eng @ONLY)
# Manual pages are installed compressed, as Debian's policy asks (no name
# or time stamp in the header, so the same page gives the same bytes).
execute_process(COMMAND gzip -9 -n -f ${staged}/torvo.6 RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip failed on the manual page")
endif()
file(INSTALL ${staged}/torvo.6.gz DESTINATION ${CMAKE_INSTALL_PREFIX}/share/man/man6
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(INSTALL ${staged}/torvo.eng DESTINATION ${CMAKE_INSTALL_PREFIX}/share/games/plugins/xboard
     PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# xboard lists an engine whose plugin file is newer than the user's
# settings: the file takes the time of the installation (the package's
# postinst does the same).
file(TOUCH $ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/games/plugins/xboard/torvo.eng)
