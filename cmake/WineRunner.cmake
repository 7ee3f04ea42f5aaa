# The Windows build made on Linux runs its test programs under wine. The runner written here into
# the build folder gives them a wine prefix of their own inside the build folder (the user's
# ~/.wine and its application data stay out of the tests), silences wine's own messages and puts
# the cross Qt's DLLs, the libraries built beside it (libpq and OpenSSL, which the PostgreSQL
# driver loads) and the mingw runtime on the DLL search path. scripts/windows.sh prepares the
# prefix (the fonts of the offscreen platform).
find_program(KV4100_WINE wine REQUIRED)

set(dll_dirs ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS} ${KV4100_WINDOWS_DEPS}/bin)
foreach(runtime libstdc++-6.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
        OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(found_dir ${found} REALPATH)
    get_filename_component(found_dir ${found_dir} DIRECTORY)
    list(APPEND dll_dirs ${found_dir})
endforeach()
list(TRANSFORM dll_dirs PREPEND "Z:")
list(JOIN dll_dirs ";" KV4100_WINEPATH)

set(KV4100_WINEPREFIX ${CMAKE_BINARY_DIR}/wine)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
    WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
