// Price-formation work rows held in memory, with the columns the recalculation reads and
// writes, as the price-formation search delivers them.
#pragma once
#include "platform/data/query.h"

#include <QString>
#include <QVariant>
#include <initializer_list>
#include <memory>
#include <utility>

namespace linhafpv {

inline const char *const kTextos[] = {"TIPLUC", "REGTRI", "PREPSI", "CODNCM", "TIPMPB", "PPB", "SUBTRI", "ISEMPB",
                                      "TEXTO_MPDOBEM", "ALTERADO"};

inline const char *const kNumeros[] = {
    // inputs
    "CUSAQS", "PERSOC", "PERIRE", "VENPIS", "VENCOF", "PERIVE", "PERCOM", "PEROPE", "PEROPEFIX", "VLRMRK",
    "EDPRECAL", "EDPERLUC", "MARKUPCAL", "MULTIP", "APRBON", "AFICUS", "PERIVE_PERTOT", "PERENC", "MARKUP", "PERLUC",
    // purchase values
    "VLRUNI", "DESITE", "VLRDESESP", "FREITE", "VLRIPI", "VLRICM", "SUBITE", "VLRRET_UNI", "ICMFRE", "ST_FRE",
    "MARGEM", "ALIINT", "SEGITE", "OUTRAS", "TAXITE", "VLR_PISCOF", "PISFRE", "VLRICMAGR",
    // their shares
    "PARVLR", "PARDES", "PARDESESP", "PARFRE", "PARIPI", "PARICM", "PARSUB", "VLRRET_PAR", "PICFRE", "PSTFRE",
    "PARMAR", "PARALI", "PARSEG", "PAROUT", "PARTAX", "PAR_PISCOF", "PFRPIS", "PARICMAGR", "PARAQS", "PARAPRBON",
    // sale values and shares
    "VLR_VENPIS", "VLR_VENCOF", "VLRSOC", "VLRIRE", "VLRIVE", "VLRCOM", "VLROPE", "VLROPEFIX", "TOTVEN", "CUSFIN",
    "VLRLUC", "PAR_VENPIS", "PAR_VENCOF", "PARCTS", "PARIRE", "PARCOM", "PAROPE", "PARIVE", "ACRFIN", "EDPREMUL",
    "PRESUG"};

// An empty dataset of work rows.
inline std::unique_ptr<Query> CriaLinhas()
{
    auto q = std::make_unique<Query>();
    for (const char *c : kTextos)
        q->AddFieldDef(QString::fromLatin1(c), FieldType::String, 256);
    for (const char *c : kNumeros)
        q->AddFieldDef(QString::fromLatin1(c), FieldType::Float);
    q->CreateDataSet();
    return q;
}

using Valores = std::initializer_list<std::pair<const char *, QVariant>>;

// Appends and posts a row as the search leaves it: the inputs at 0, MULTIP 1, the regime
// "P", no IT-goods type, flags "F"; then the values given. The outputs stay null.
inline void Adiciona(Query &q, Valores valores)
{
    q.Append();
    for (const char *c : {"CUSAQS", "PERSOC", "PERIRE", "VENPIS", "VENCOF", "PERIVE", "PERCOM", "PEROPE",
                          "PEROPEFIX", "VLRMRK", "EDPRECAL", "EDPERLUC", "MARKUPCAL", "APRBON", "AFICUS",
                          "PERIVE_PERTOT", "PERENC", "MARKUP", "PERLUC"})
        q.FieldByName(QString::fromLatin1(c)).SetAsFloat(0);
    q.FieldByName(QStringLiteral("MULTIP")).SetAsFloat(1);
    q.FieldByName(QStringLiteral("TIPLUC")).SetAsString(QStringLiteral("P"));
    q.FieldByName(QStringLiteral("REGTRI")).SetAsString(QStringLiteral("N"));
    for (const char *c : {"PREPSI", "PPB", "ISEMPB"})
        q.FieldByName(QString::fromLatin1(c)).SetAsString(QStringLiteral("F"));
    for (const auto &[coluna, valor] : valores)
        q.FieldByName(QString::fromLatin1(coluna)).SetValue(valor);
    q.Post();
}

// The values of every column of the current row.
inline QVariantList Linha(const Query &q)
{
    QVariantList v;
    for (int i = 0; i < q.FieldCount(); ++i)
        v << q.Fields(i).Value();
    return v;
}

inline double Num(const Query &q, const char *coluna) { return q.FieldByName(QString::fromLatin1(coluna)).AsFloat(); }
inline QString Txt(const Query &q, const char *coluna) { return q.FieldByName(QString::fromLatin1(coluna)).AsString(); }

} // namespace linhafpv
