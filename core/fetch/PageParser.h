// The statement service's pages turned into what the fetch conversation
// needs: the link map (page scripts and link addresses by key), the card map
// (card label = card number) and the page rows (one FetchedUsageRow per toll
// passage). Pure text work: no browser, no network.
#pragma once

#include "core/fetch/FetchedUsageRow.h"
#include "core/text/NameValueList.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <vector>

// The parser's fields of the fetch window.
struct PageParseState {
    QString PageHtml;        // body HTML in; its normalised form after ParsePage
    bool ErrorPage = false;  // the page is a service error page
    bool PageParsed = false; // false while a parse runs, true after it
    NameValueList LinkMap;
    NameValueList CardMap;   // card label = card number
    FetchedUsageRows PageRows; // the rows of the last statement page
    // The last statement page arrived whole: its statement table is followed
    // by the rest of the page, or it shows the service's no-data notice.
    // A page cut off or garbled on the way leaves this false.
    bool StatementComplete = false;
    QString SearchMode;      // "" or "C" (short row layout)
    bool DebugMode = false;  // write the parse dumps into DataFolder
    QString DataFolder;
};

// Vehicle class name of a class code read as an integer ("1" 普通車 ... "5"
// 軽自動車); empty for any other value.
QString VehicleClassName(const QString& code);
QString VehicleClassName(int code);

// Every occurrence of oldText replaced once, left to right; the replacement
// text is never searched again. Linear in the length of s.
QString ReplaceOnePass(const QString& s, const QString& oldText, const QString& newText);

// One reading of a page, made once and read by every parser: the body HTML
// in its normalised form (entities decoded, tabs gone, a line break after
// each closing cell, row, table, list, link and span tag and before each
// input and onclick), split into lines. Every parser passes over the lines
// that hold only blanks and control characters, so only the others are
// kept, each marked with the words the parsers look for that it may hold
// (ASCII letters in either case).
class PageReading {
public:
    enum class Word {
        Href,           // "href="
        HyojiCard,      // "hyojicard"
        PageNo,         // "pageno"
        NextPage,       // "次頁"
        TaisyoYm,       // "taisyoym"
        JavaScript,     // "javascript"
        OnClick,        // "onclick"
        GoPage,         // "gopage"
        SubmitPage,     // "submitpage"
        CheckBox,       // "checkbox"
        Ckb,            // "ckb"
        Normal2,        // "normal2"
        Heading2,       // "<h2"
        MeisaiCaption,  // "meisaicaption"
        MeisaiValue,    // "meisaivalue"
        MeisaiBiko,     // "meisaivalue_biko"
        TableEnd,       // "</table"
        NoStatements,   // the service's notice that a search found nothing
    };

    explicit PageReading(const QString& bodyHtml);

    const QString& text() const { return text_; }
    // The lines with more than blanks and control characters.
    qsizetype lineCount() const { return lineCount_; }
    QStringView line(qsizetype i) const
    {
        return QStringView(text_).mid(lines_[i].start, lines_[i].size);
    }
    // The line holds the word (its ASCII letters in either case).
    Q_ALWAYS_INLINE bool has(qsizetype i, Word word) const
    {
        const quint64 characters = lines_[i].characters;
        // A cell line says its class right before its first ">".
        if ((word == Word::MeisaiValue && (characters & kValueClass))
            || (word == Word::MeisaiBiko && (characters & kBikoClass)))
            return true;
        // Most lines lack some character of the word.
        const quint64 bits = kWordBits[int(word)];
        return (characters & bits) == bits && holds(i, word);
    }
    // The lines that may hold an h, k, o or p (either case), in order: by
    // their number (0 to anchorLineCount() - 1) the line's number. Every word
    // but MeisaiValue and TableEnd holds one, so the other lines hold none
    // of the others.
    qsizetype anchorLineCount() const { return qsizetype(anchorLines_.size()); }
    qsizetype anchorLine(qsizetype k) const { return anchorLines_[size_t(k)]; }
    // The line holds a NUL.
    bool hasNul(qsizetype i) const { return (lines_[i].characters & kNulBit) && line(i).contains(QChar(0)); }
    // Where the first ">" of the line stands, or -1 when it is not known.
    qsizetype firstGreater(qsizetype i) const { return qsizetype(lines_[i].characters >> kGreaterShift) - 1; }
    // The page is a service error page: its text says class="error or
    // class=error, letter case as written.
    bool errorPage() const;
    // Every line of the text, empty ones too.
    QStringList lines() const;

private:
    struct Line {
        qsizetype start;
        qsizetype size;
        // Which characters the line may hold (see the source) and, above
        // kGreaterShift, where its first ">" stands plus one (0: not known).
        quint64 characters;
    };
    static constexpr int kGreaterShift = 40;
    // The bit of a line's characters that stands for NUL.
    static constexpr quint64 kNulBit = quint64(1) << 36;
    // The bits of h, k, o and p among a line's characters.
    static constexpr quint64 kAnchorLetters = quint64(1) << ('h' - 'a') | quint64(1) << ('k' - 'a')
                                            | quint64(1) << ('o' - 'a') | quint64(1) << ('p' - 'a');
    // The text before the line's first ">" is "meisaivalue" or
    // "meisaivalue_biko" (either case).
    static constexpr quint64 kValueClass = quint64(1) << 38;
    static constexpr quint64 kBikoClass = quint64(1) << 39;
    qsizetype endLine(qsizetype start, qsizetype end, quint64 characters, qsizetype firstGreater);
    qsizetype splitLine(qsizetype start, qsizetype end, quint64 characters, qsizetype firstGreater);
    void addLine(qsizetype start, qsizetype size, quint64 characters, qsizetype firstGreater);
    bool holds(qsizetype i, Word word) const;
    static quint64 cellClass(const char16_t* gt, qsizetype before);

    static const quint64 kWordBits[];

    QString text_;
    std::unique_ptr<Line[]> lines_;
    qsizetype lineCount_ = 0;
    qsizetype lineCapacity_ = 0;
    std::vector<qsizetype> anchorLines_;
};

// Normalises state.PageHtml, reads it once and parses that reading into the
// link map and, unless it is an error page, the card map and the page rows.
void ParsePage(PageParseState& state);

// Updates the link map in place from the page.
void ParseLinks(const PageReading& page, NameValueList& linkMap, bool debugMode = false,
                const QString& dataFolder = QString());

// Replaces the card map when the page shows card check boxes.
void ParseCards(const PageReading& page, NameValueList& cardMap, bool debugMode = false,
                const QString& dataFolder = QString());

// Replaces state.PageRows by the page's statement rows and sets
// state.StatementComplete; reads state.SearchMode and state.CardMap.
void ParseStatementRows(const PageReading& page, PageParseState& state);

// One cell's HTML as plain text; a line-break tag becomes a comma (a value
// separator of the raw record), commas of the text are dropped.
QString CleanCellText(const QString& cellHtml);
