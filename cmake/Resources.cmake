# The files a program reads beside its own folder: <dir>/maintain/ (the product configuration
# Setup.xml.benchmark and the log4cxx template log4cxx.properties.benchmark) and
# <dir>/translations/<language>/template.s_<file>, where <dir> is the parent of the program's
# folder. In the build tree the programs lie one folder below the build root (visitor-service/,
# host/, log-viewer/), so one copy at the build root serves them all and they run from there; an
# install puts the programs into bin/ and the files beside it.
set(VS_RESOURCES_DIR ${PROJECT_SOURCE_DIR}/resources)

set(vs_resource_files
  maintain/Setup.xml.benchmark
  maintain/log4cxx.properties.benchmark
  translations/Chinese/logviewer.windows_zh.ts
  translations/Chinese/template.s_zh.ts
  translations/English/logviewer.windows_en.ts
  translations/English/template.s_en.ts)
foreach(file ${vs_resource_files})
  configure_file(${VS_RESOURCES_DIR}/${file} ${PROJECT_BINARY_DIR}/${file} COPYONLY)
endforeach()

install(TARGETS VisitorService framework-host RUNTIME DESTINATION bin)
if(VS_BUILD_LOGVIEWER)
  install(TARGETS LogViewer RUNTIME DESTINATION bin)
endif()
install(DIRECTORY ${VS_RESOURCES_DIR}/maintain ${VS_RESOURCES_DIR}/translations DESTINATION .)
