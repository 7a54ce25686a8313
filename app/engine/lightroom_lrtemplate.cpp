// Reading the .lrtemplate form of a preset. The file is program text; only its literal part is
// read (assignments of numbers, texts, truth values, nil and tables) and nothing is run.
#include <map>
#include <optional>
#include <vector>

#include "app/engine/lightroom_preset.h"
#include "app/l10n/tr.h"

namespace {

constexpr int kMaxTableDepth = 64;

const QString kCurvePrefix = QStringLiteral("ToneCurvePV2012");

// A value of the literal subset; a table's named fields land in the preset as they are read.
struct Value {
    enum class Kind { none, number, text, truth, table } kind = Kind::none;
    QString text;                     // a number as written, a text, "True" or "False"
    std::vector<QString> positional;  // a table's numbers without names, in order
};

}  // namespace

// Reads the statements of a template into the preset's flat map of settings, its curves and its
// title; anything outside the literal subset fails the file with the line it stands on.
class LrTemplateReader {
public:
    LrTemplateReader(const QString& text, LightroomPreset::Settings& settings,
                     std::map<QString, LightroomPreset::Curve>& curves, std::optional<QString>& title)
        : text_(text), settings_(settings), curves_(curves), title_(title) {}

    void readAll() {
        for (skipBlanks(); !atEnd(); skipBlanks()) {
            const QString name = identifier();
            if (name.isEmpty()) fail(l10n::tr(QStringLiteral("a name was expected")));
            expect(QLatin1Char('='));
            assign(name, value(0));
            skipBlanks();
            if (peek() == QLatin1Char(';')) ++at_;
        }
    }

private:
    bool atEnd() const { return at_ >= text_.size(); }
    QChar peek(qsizetype ahead = 0) const { return at_ + ahead < text_.size() ? text_[at_ + ahead] : QChar(); }

    [[noreturn]] void fail(const QString& error) const { LightroomPreset::_damaged(line_, error); }

    void skipBlanks() {
        while (!atEnd()) {
            const QChar c = peek();
            if (c == QLatin1Char('\n')) {
                ++line_;
                ++at_;
            } else if (c.isSpace()) {
                ++at_;
            } else if (c == QLatin1Char('-') && peek(1) == QLatin1Char('-')) {
                while (!atEnd() && peek() != QLatin1Char('\n')) ++at_;
            } else {
                return;
            }
        }
    }

    static bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

    QString identifier() {
        if (atEnd() || !(peek().isLetter() || peek() == QLatin1Char('_'))) return {};
        const qsizetype start = at_;
        while (!atEnd() && isWordChar(peek())) ++at_;
        return text_.mid(start, at_ - start);
    }

    void expect(QChar c) {
        skipBlanks();
        if (peek() != c) fail(l10n::tr(QStringLiteral("\"{character}\" was expected"), {{QStringLiteral("character"), QString(c)}}));
        ++at_;
    }

    Value value(int depth) {
        skipBlanks();
        if (atEnd()) fail(l10n::tr(QStringLiteral("the text ends before a value")));
        const QChar c = peek();
        if (c == QLatin1Char('{')) return table(depth + 1);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) return scalar(Value::Kind::text, quoted());
        if (c == QLatin1Char('-') || c == QLatin1Char('.') || c.isDigit()) return scalar(Value::Kind::number, number());
        const QString word = identifier();
        if (word == QLatin1String("true")) return scalar(Value::Kind::truth, QStringLiteral("True"));
        if (word == QLatin1String("false")) return scalar(Value::Kind::truth, QStringLiteral("False"));
        if (word == QLatin1String("nil")) return {};
        if (!word.isEmpty() && word != QLatin1String("function")) {
            // A call on a text (a translated title's form) gives no value of its own.
            skipBlanks();
            if (peek() == QLatin1Char('"') || peek() == QLatin1Char('\'')) {
                quoted();
                return {};
            }
        }
        fail(l10n::tr(QStringLiteral("a value was expected")));
    }

    static Value scalar(Value::Kind kind, QString text) {
        Value value;
        value.kind = kind;
        value.text = std::move(text);
        return value;
    }

    Value table(int depth) {
        if (depth > kMaxTableDepth) fail(l10n::tr(QStringLiteral("tables are nested too deeply")));
        ++at_;
        Value result;
    result.kind = Value::Kind::table;
        for (;;) {
            skipBlanks();
            if (peek() == QLatin1Char('}')) break;
            field(depth, result);
            skipBlanks();
            if (peek() == QLatin1Char(',') || peek() == QLatin1Char(';')) {
                ++at_;
            } else if (peek() != QLatin1Char('}')) {
                fail(l10n::tr(QStringLiteral("\"{character}\" was expected"), {{QStringLiteral("character"), QStringLiteral("}")}}));
            }
        }
        ++at_;
        return result;
    }

    void field(int depth, Value& table) {
        if (peek() == QLatin1Char('[')) {
            ++at_;
            skipBlanks();
            if (peek() != QLatin1Char('"') && peek() != QLatin1Char('\'')) fail(l10n::tr(QStringLiteral("a value was expected")));
            const QString name = quoted();
            expect(QLatin1Char(']'));
            expect(QLatin1Char('='));
            assign(name, value(depth));
            return;
        }
        const qsizetype start = at_;
        const qint64 startLine = line_;
        const QString name = identifier();
        if (!name.isEmpty()) {
            skipBlanks();
            if (peek() == QLatin1Char('=')) {
                ++at_;
                assign(name, value(depth));
                return;
            }
            at_ = start;  // a word that is a value itself
            line_ = startLine;
        }
        const Value positional = value(depth);
        if (positional.kind == Value::Kind::number) table.positional.push_back(positional.text);
    }

    // The preset's precedence: a number replaces, a text or truth value fills in only a name
    // not yet present.
    void assign(const QString& name, const Value& value) {
        switch (value.kind) {
        case Value::Kind::number:
            settings_.replace(name, value.text);
            break;
        case Value::Kind::text:
            if (name == QLatin1String("title") && !title_) title_ = value.text;
            settings_.addIfAbsent(name, value.text);
            break;
        case Value::Kind::truth:
            settings_.addIfAbsent(name, value.text);
            break;
        case Value::Kind::table:
            if (name.startsWith(kCurvePrefix)) curve(name, value.positional);
            break;
        case Value::Kind::none:
            break;
        }
    }

    void curve(const QString& name, const std::vector<QString>& numbers) {
        LightroomPreset::Curve points;
        for (std::size_t i = 0; i + 1 < numbers.size(); i += 2) {
            const auto point = LightroomPreset::_point(numbers[i] + QLatin1Char(',') + numbers[i + 1]);
            if (point) points.push_back(*point);
        }
        LightroomPreset::_keepCurve(curves_, name, std::move(points));
    }

    QString quoted() {
        const QChar quote = peek();
        ++at_;
        QString result;
        for (;;) {
            if (atEnd() || peek() == QLatin1Char('\n')) fail(l10n::tr(QStringLiteral("a text is not closed")));
            const QChar c = peek();
            ++at_;
            if (c == quote) return result;
            if (c != QLatin1Char('\\')) {
                result += c;
                continue;
            }
            if (atEnd()) fail(l10n::tr(QStringLiteral("a text is not closed")));
            const QChar escaped = peek();
            ++at_;
            if (escaped == QLatin1Char('n')) {
                result += QLatin1Char('\n');
            } else if (escaped == QLatin1Char('t')) {
                result += QLatin1Char('\t');
            } else if (escaped == QLatin1Char('\n')) {
                result += escaped;
                ++line_;
            } else {
                result += escaped;
            }
        }
    }

    // -?[0-9.]+ with an optional exponent, as written.
    QString number() {
        const qsizetype start = at_;
        if (peek() == QLatin1Char('-')) ++at_;
        const qsizetype digits = at_;
        while (!atEnd() && (peek().isDigit() || peek() == QLatin1Char('.'))) ++at_;
        if (at_ == digits) fail(l10n::tr(QStringLiteral("a value was expected")));
        if (peek() == QLatin1Char('e') || peek() == QLatin1Char('E')) {
            ++at_;
            if (peek() == QLatin1Char('-') || peek() == QLatin1Char('+')) ++at_;
            const qsizetype exponent = at_;
            while (!atEnd() && peek().isDigit()) ++at_;
            if (at_ == exponent) fail(l10n::tr(QStringLiteral("a value was expected")));
        }
        if (!atEnd() && isWordChar(peek())) fail(l10n::tr(QStringLiteral("a value was expected")));
        return text_.mid(start, at_ - start);
    }

private:
    const QString& text_;
    LightroomPreset::Settings& settings_;
    std::map<QString, LightroomPreset::Curve>& curves_;
    std::optional<QString>& title_;
    qsizetype at_ = 0;
    qint64 line_ = 1;
};

LightroomPreset LightroomPreset::_parseLrTemplate(const QString& text, const QString& fileName) {
    Settings settings;
    std::map<QString, Curve> curves;
    std::optional<QString> title;
    LrTemplateReader(text, settings, curves, title).readAll();
    return LightroomPreset(_nameOr(title.value_or(QString()), fileName), std::move(settings), std::move(curves));
}
