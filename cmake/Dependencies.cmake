# Every outside library the project builds against, each as an imported target.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(CJSON REQUIRED IMPORTED_TARGET libcjson)
pkg_check_modules(LOG4CXX REQUIRED IMPORTED_TARGET liblog4cxx)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
find_package(Boost 1.74 REQUIRED COMPONENTS thread system date_time)
find_package(LibXml2 REQUIRED)
pkg_check_modules(SQLCIPHER IMPORTED_TARGET sqlcipher)

if(VS_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(VS_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
