# Writes the program folder's ReadMe file, which Help > ReadMe File opens: the README's sections
# for the user ("What is there" and "Using it"), as plain text.
#   cmake -DREADME=<README.md> -DOUT=<ReadMe.txt> -P readme_file.cmake
file(READ "${README}" text)
string(FIND "${text}" "\n## What is there\n" start)
string(FIND "${text}" "\n## Using it\n" using)
if(start LESS 0 OR using LESS start)
  message(FATAL_ERROR "${README} has no sections \"What is there\" and \"Using it\"")
endif()
math(EXPR after "${using} + 1")
string(SUBSTRING "${text}" ${after} -1 rest)
string(FIND "${rest}" "\n## " next)
if(next LESS 0)
  string(LENGTH "${rest}" next)
endif()
math(EXPR length "${after} + ${next} - ${start}")
string(SUBSTRING "${text}" ${start} ${length} body)
# Plain text: no code marks, each heading underlined.
string(REPLACE "`" "" body "${body}")
string(REGEX REPLACE "\n## ([^\n]+)" "\n\\1\n----------------" body "${body}")
file(WRITE "${OUT}.new" "Varnak\n======\n${body}\n")
# Written only when it changed, so that nothing after it is rebuilt for nothing.
file(COPY_FILE "${OUT}.new" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.new")
