# SPDX-License-Identifier: MIT
# Installs the build folder BUILD under the prefix /usr of the scratch root ROOT (as DESTDIR),
# the way a packager does, after removing what an earlier run left there.
file(REMOVE_RECURSE ${ROOT})
set(ENV{DESTDIR} ${ROOT})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix /usr
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
