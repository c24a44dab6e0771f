# quorvel_tree_sitter: the tree-sitter C runtime and the grammars, compiled from
# the npm packages that scripts/setup.sh installs into grammars/node_modules
# (versions pinned by grammars/package-lock.json). Third-party C code gets its
# own flags: C11, the POSIX feature macros lib.c needs, and no warnings.

set(QUORVEL_GRAMMARS_DIR ${PROJECT_SOURCE_DIR}/grammars/node_modules)
set(QUORVEL_TREE_SITTER_LIB ${QUORVEL_GRAMMARS_DIR}/tree-sitter/vendor/tree-sitter/lib)

# Grammar name -> folder holding its parser.c and, when the grammar has one,
# its external scanner.c (Go, Java and C have none). TypeScript, TSX and PHP
# come in packages whose scanners include ../../common/scanner.h, so they are
# compiled in place. PHP is the grammar with HTML text around the code.
set(QUORVEL_GRAMMAR_DIRS
  javascript tree-sitter-javascript/src
  typescript tree-sitter-typescript/typescript/src
  tsx tree-sitter-typescript/tsx/src
  rust tree-sitter-rust/src
  css tree-sitter-css/src
  python tree-sitter-python/src
  go tree-sitter-go/src
  java tree-sitter-java/src
  c tree-sitter-c/src
  cpp tree-sitter-cpp/src
  ruby tree-sitter-ruby/src
  php tree-sitter-php/php/src
)

set(quorvel_tree_sitter_sources ${QUORVEL_TREE_SITTER_LIB}/src/lib.c)
set(quorvel_required_files ${QUORVEL_TREE_SITTER_LIB}/src/lib.c ${QUORVEL_TREE_SITTER_LIB}/include/tree_sitter/api.h)
list(LENGTH QUORVEL_GRAMMAR_DIRS grammar_list_length)
math(EXPR grammar_last "${grammar_list_length} - 1")
foreach(index RANGE 0 ${grammar_last} 2)
  math(EXPR dir_index "${index} + 1")
  list(GET QUORVEL_GRAMMAR_DIRS ${dir_index} grammar_dir)
  set(grammar_sources ${QUORVEL_GRAMMARS_DIR}/${grammar_dir}/parser.c)
  if(EXISTS ${QUORVEL_GRAMMARS_DIR}/${grammar_dir}/scanner.c)
    list(APPEND grammar_sources ${QUORVEL_GRAMMARS_DIR}/${grammar_dir}/scanner.c)
  endif()
  # Headers shared by a package's grammars include "tree_sitter/parser.h"
  # from their own folder, so each grammar searches its own src/ first.
  set_source_files_properties(${grammar_sources} PROPERTIES INCLUDE_DIRECTORIES ${QUORVEL_GRAMMARS_DIR}/${grammar_dir})
  if(QUORVEL_SANITIZE OR QUORVEL_FUZZ)
    # The generated tables and lexers are not what the sanitizers and the
    # fuzzers look at, and instrumenting them more than doubles the build's
    # compile time; the runtime (lib.c) stays instrumented.
    set_source_files_properties(${grammar_sources} PROPERTIES COMPILE_OPTIONS "-fno-sanitize=all;-g0")
  endif()
  list(APPEND quorvel_tree_sitter_sources ${grammar_sources})
endforeach()
list(APPEND quorvel_required_files ${quorvel_tree_sitter_sources})

foreach(file ${quorvel_required_files})
  if(NOT EXISTS ${file})
    message(FATAL_ERROR
      "tree-sitter sources are missing (${file}). Run scripts/setup.sh first: it installs the pinned "
      "npm packages into grammars/node_modules.")
  endif()
endforeach()

# A grammar whose ABI the runtime refuses must fail the build, never a parse.
file(STRINGS ${QUORVEL_TREE_SITTER_LIB}/include/tree_sitter/api.h runtime_versions
  REGEX "^#define TREE_SITTER_(MIN_COMPATIBLE_)?LANGUAGE_VERSION [0-9]+")
string(REGEX MATCH "TREE_SITTER_LANGUAGE_VERSION ([0-9]+)" _ "${runtime_versions}")
set(runtime_abi_max ${CMAKE_MATCH_1})
string(REGEX MATCH "TREE_SITTER_MIN_COMPATIBLE_LANGUAGE_VERSION ([0-9]+)" _ "${runtime_versions}")
set(runtime_abi_min ${CMAKE_MATCH_1})
foreach(index RANGE 0 ${grammar_last} 2)
  math(EXPR dir_index "${index} + 1")
  list(GET QUORVEL_GRAMMAR_DIRS ${index} grammar_name)
  list(GET QUORVEL_GRAMMAR_DIRS ${dir_index} grammar_dir)
  file(STRINGS ${QUORVEL_GRAMMARS_DIR}/${grammar_dir}/parser.c grammar_version_line
    REGEX "^#define LANGUAGE_VERSION [0-9]+" LIMIT_COUNT 1)
  string(REGEX MATCH "[0-9]+$" grammar_abi "${grammar_version_line}")
  if(grammar_abi STREQUAL "" OR grammar_abi LESS runtime_abi_min OR grammar_abi GREATER runtime_abi_max)
    message(FATAL_ERROR "the ${grammar_name} grammar has ABI '${grammar_abi}', but the tree-sitter runtime "
      "accepts ${runtime_abi_min} to ${runtime_abi_max}")
  endif()
endforeach()

add_library(quorvel_tree_sitter STATIC ${quorvel_tree_sitter_sources})
set_source_files_properties(${QUORVEL_TREE_SITTER_LIB}/src/lib.c PROPERTIES INCLUDE_DIRECTORIES ${QUORVEL_TREE_SITTER_LIB}/src)
set_target_properties(quorvel_tree_sitter PROPERTIES C_STANDARD 11 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF)
target_compile_definitions(quorvel_tree_sitter PRIVATE _DEFAULT_SOURCE _POSIX_C_SOURCE=200112L)
target_compile_options(quorvel_tree_sitter PRIVATE -w)
target_include_directories(quorvel_tree_sitter SYSTEM PUBLIC ${QUORVEL_TREE_SITTER_LIB}/include)
