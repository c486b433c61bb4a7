# Settings fixed at build time (the product's information-property keys), compiled into one header.
set(VELMORIN_DEFAULT_SERVER "" CACHE STRING "Server the sign-on form offers when the member has none")
set(VELMORIN_KEYCHAIN_GROUP "" CACHE STRING "Keychain group shared with helper processes")
set(VELMORIN_DEDE_HOST "" CACHE STRING "Host name of the outside network reported as \"dede\"; empty reports every miss as \"other\"")
set(VELMORIN_DEDE_SITE "" CACHE STRING "https address of the DEDE network's web site, offered for getting a screen name; empty leaves it out")
set(VELMORIN_TOC_AUTHORIZER_HOST "" CACHE STRING "OSCAR authorizer that TOC sign-ons name to the TOC server; empty names the host the session connects to")
set(VELMORIN_FORMER_HOST "" CACHE STRING "Public server's host under the former product name; empty renames no server")
set(VELMORIN_CURRENT_HOST "" CACHE STRING "Public server's host under the current product name")
set(VELMORIN_UPDATE_FEED "" CACHE STRING "Address of the update feed; the updater exists only with a feed and a key")
set(VELMORIN_UPDATE_PUBLIC_KEY "" CACHE STRING "Public key that signs updates")

configure_file(${PROJECT_SOURCE_DIR}/cmake/build_info.hpp.in ${PROJECT_BINARY_DIR}/generated/build_info.hpp @ONLY)
add_library(velmorin_build_info INTERFACE)
target_include_directories(velmorin_build_info INTERFACE ${PROJECT_BINARY_DIR}/generated)
