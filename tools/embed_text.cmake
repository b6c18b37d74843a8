# Writes a C++ source that holds the text of INPUT as kWindowDefinitionText.
file(READ ${INPUT} text)
set(delim "unit1_dfm")
file(WRITE ${OUTPUT}.tmp "// Generated from app/Unit1.dfm at build time; do not edit.\n#include \"app/definition/WindowDefinition.h\"\nnamespace app {\nconst std::string_view kWindowDefinitionText = R\"${delim}(${text})${delim}\";\n}  // namespace app\n")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
