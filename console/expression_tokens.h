// Splitting an expression into its tokens: numbers, strings, names, groups, indexes, operators.
#pragma once
#include <string>
#include <string_view>
#include <vector>

enum TokenKind : char {
    kUnclassified = '\0',
    kNumberToken = 'n',
    kStringToken = 's',
    kLogicToken = 't',
    kOperatorToken = 'o',
    kIndexToken = 'i',
};

struct ExpressionToken {
    std::string text;
    char kind = kUnclassified;
};

constexpr size_t kMaxExpressionTokens = 64;

// Fills `tokens` from the expression; returns "" on success, else an error text. Number tokens
// come out as value texts of kind "n" already, so that a literal whose text begins with "-" or
// reads "inf" stays a number.
std::string TokenizeExpression(std::string_view expression, std::vector<ExpressionToken>& tokens);
