#pragma once

// The one reader of INI lines: what a line of a settings file is (blank, comment, section header,
// key and value) for every file the client reads in that form: config.ini, options.ini,
// plan.ini, push-secrets.ini and the accounts window's list. The files have grown small
// differences of their own over time (which blanks are trimmed, byte order marks, where a section
// name ends, comments after a value, quotes); a file's Syntax says which it has, so each reads
// exactly as it always did. Lines are bytes; names and values are UTF-8.
//
//   const ini::Line line = ini::ReadLine(raw, ini::ConfigSyntax(), row == 0);
//   if (line.kind == ini::Line::Kind::Entry) values[line.key.toLower()] = line.value;

#include <QByteArrayView>
#include <QString>

namespace xy::ini {

enum class Blanks {
    Ascii,   // space, tab, CR, LF, VT, FF
    Unicode, // those and every space character of Unicode (U+3000 and the like)
};

enum class ByteOrderMarks {
    None,            // a mark is part of the first line's text
    AnyBeforeBlanks, // however many marks start the file, then blanks
    OneAroundBlanks, // one mark, blanks, one more mark, and no blanks are trimmed after that
};

enum class SectionHeaders {
    None,         // no line is a header: "[…]" is text like any other
    ClosedAtEnd,  // "[name]": the "]" ends the line, or the line is an unclosed header
    FirstBracket, // "[name]…": the name ends at the first "]", or with the line
};

enum class ValueComments {
    None,                      // everything after "=" is the value
    SpaceSemicolon,            // the value ends at the first " ;"
    SemicolonOrHashAfterBlank, // at a ";" or "#" that starts the value or follows a blank
};

struct Syntax {
    Blanks lineBlanks = Blanks::Unicode; // around a line and its value
    Blanks nameBlanks = Blanks::Unicode; // around a key and a section name
    ByteOrderMarks byteOrderMarks = ByteOrderMarks::AnyBeforeBlanks;
    SectionHeaders sections = SectionHeaders::ClosedAtEnd;
    ValueComments valueComments = ValueComments::None;
    bool quotes = false; // "…" around a value keeps its blanks; the quotes are no part of it
    // A mark that starts a key, a section name or a value is no part of it (such files were read
    // piece by piece); otherwise a mark inside the text stays.
    bool marksLeaveNames = false;
};

// config.ini: any byte order marks, comments only on lines of their own, quotes.
Syntax ConfigSyntax();
// options.ini: comments after values, ASCII blanks around values (any other byte is kept).
Syntax OptionsSyntax();
// plan.ini: one byte order mark, " ;" starts a comment after a value.
Syntax PlanSyntax();
// push-secrets.ini: keys and values only (percent-encoded), ASCII blanks around values.
Syntax SecretsSyntax();
// The accounts window's list, as its rewrite reads the lines it keeps.
Syntax AccountListSyntax();

struct Line {
    enum class Kind {
        Blank,
        Comment,  // ";" or "#" first
        Section,  // a section header
        Unclosed, // "[" first without the "]" that would make it a header (key and value as an
                  // entry's when it holds "=", which some files read as a key)
        Entry,    // key = value
        Other,    // text without "=" (or with nothing before it)
    };
    Kind kind = Kind::Blank;
    QString text;    // the line's text, trimmed (empty for a blank line)
    QString section; // Section: the name, trimmed, as written
    QString key;     // Entry: trimmed, as written (empty only when blanks and marks stood there)
    QString value;   // Entry: trimmed, without a comment or quotes
    // Entry: the value's bytes in the line, before quotes are taken off.
    qsizetype valueStart = 0;
    qsizetype valueEnd = 0;
};

// A line without its "\n"; the first line of a file may start with byte order marks.
Line ReadLine(QByteArrayView line, const Syntax& syntax, bool firstLine);

} // namespace xy::ini
