// The collectors' files: the reference list written for them (one code of 13 characters per
// line, the query kept in TT_OUT) and, from the inventory screen, its export.
#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <initializer_list>

#include "platform/exception.h"

class Connection;
class Query;

// The export query text of the collectors' group (TT_CFG.CODEXP_COLETOR, kind 'REF'), or the
// message "Formato de exportação não definido." when none is configured (definido false).
QString SQLExportacao(Connection &db, bool &definido);

// The file of the reference list: each value of the query's first column as a line ended by
// CR LF, in Latin-1. A value of 13 characters once trimmed stays as it is (blanks included);
// any other is trimmed and padded on the left with "0" to 13, and cut to 13 (counted in
// modificadas) when longer.
struct ArquivoReferencias {
    QByteArray conteudo;
    int linhas = 0;
    int modificadas = 0;
};
ArquivoReferencias MontaArquivoReferencias(Connection &db, const QString &sql);

// "Exporta": the query, the save dialog "Salvar exportação", the file and the message.
void ExportaReferenciasColetor(Connection &db);

// A collector layout (TD_COL).
struct LayoutColetor {
    int codtab = 0;
    QString nomcol;
    int delimi = -1;   // the delimiter's character code; -1: fixed columns
    int iniref = 0, fimref = 0, iniqtd = 0, fimqtd = 0, colref = 0, colqtd = 0;
    bool header = false, footer = false;
    QString sepdec;
    int qtddec = 0;
    bool zeresq = false;
};
// Every layout, by name.
QList<LayoutColetor> LayoutsColetor(Connection &db);

// One reading of a collector's file: the code and the quantity as a decimal with a point.
struct LeituraColetor {
    QString codigo;
    QString quantidade;
};

// The readings of a file, packed: each code and quantity as Latin-1 text, one after the other
// with a line feed after each (neither can hold one: both come from one line), so a file's
// readings take about the file's size. Read in order.
class LeiturasColetor {
public:
    LeiturasColetor() = default;
    LeiturasColetor(std::initializer_list<LeituraColetor> leituras);

    void Reserva(qsizetype bytes) { dados_.reserve(bytes); }
    void Adiciona(const QString &codigo, const QString &quantidade);
    qsizetype size() const { return quantos_; }
    bool isEmpty() const { return quantos_ == 0; }

    class const_iterator {
    public:
        LeituraColetor operator*() const;
        const_iterator &operator++();
        bool operator==(const const_iterator &o) const { return pos_ == o.pos_; }
        bool operator!=(const const_iterator &o) const { return pos_ != o.pos_; }

    private:
        friend class LeiturasColetor;
        const_iterator(const QByteArray *dados, qsizetype pos) : dados_(dados), pos_(pos) {}
        const QByteArray *dados_;
        qsizetype pos_;
    };
    const_iterator begin() const { return {&dados_, 0}; }
    const_iterator end() const { return {&dados_, dados_.size()}; }

private:
    QByteArray dados_;
    qsizetype quantos_ = 0;
};

// A collector's file that cannot be imported: the text says why (a line by its number).
class EArquivoColetor : public Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return QStringLiteral("EArquivoColetor"); }
};

// Reads the whole file by the layout, strictly: Latin-1, lines ended by CR LF or LF (a final
// line end makes no further line), the header and footer lines skipped, each data line's code
// (a leading "00000" removed once when codes are normalised) and quantity. A quantity empty,
// not a number or negative, a file still growing while read, a last line without the line end
// the others have or, with a footer, a file that does not end with a complete line raise
// EArquivoColetor; nothing is returned then. The file's size
// and time are taken before it is opened and compared once it has been read (aposLeitura runs
// in between). A file larger than kLimiteArquivoColetor is refused unread, the message giving
// its size and the limit; so is anything but a regular file (a device, a pipe). The file is
// read a line at a time, never past the size taken before, and kept only as its readings.
inline constexpr qint64 kLimiteArquivoColetor = 16 * 1024 * 1024;
LeiturasColetor LeArquivoColetor(const QString &caminho, const LayoutColetor &layout,
                                 const std::function<void()> &aposLeitura = {});
LeiturasColetor InterpretaColetor(const QByteArray &conteudo, const LayoutColetor &layout);

// Stages the readings in TW_IIN under the session's number (inside the caller's transaction), a
// part of them per statement.
void PreparaLeituras(Connection &db, const LeiturasColetor &leituras, bool zeresq, const QString &codfil);
// The review of the staged readings (unknown codes first) into the query given.
void AbreRevisao(Query &q);
// The last counts of the inventory's items from the staged readings, and the staging removed.
void AplicaLeituras(Connection &db, const QString &codfil, const QString &sequen);

// The inventory's items as the screen shows them after an import: the columns of the screen's
// item query but the base reference, the classification levels, the department and the brand;
// the difference from the last count, or from the first one when there is no last count
// (empty values as 0); ordered by name (0), grade reference (1) or the grade item's own
// location (2), in no given order for any other entry of the order list.
QString SqlItensImportacao(int ordem);
