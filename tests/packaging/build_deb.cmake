# SPDX-License-Identifier: MIT
# Builds the Debian package of the build folder BUILD with CPack into OUT and unpacks it into
# OUT/root, as dpkg would install it, with its control fields in OUT/control.
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${CMAKE_CPACK_COMMAND} -G DEB -B ${OUT} --config ${BUILD}/CPackConfig.cmake
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
file(GLOB packages ${OUT}/*.deb)
list(LENGTH packages count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one package in ${OUT}, found: ${packages}")
endif()
execute_process(COMMAND dpkg-deb --field ${packages} OUTPUT_FILE ${OUT}/control
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND dpkg-deb --extract ${packages} ${OUT}/root COMMAND_ERROR_IS_FATAL ANY)
