/*
 * Finds the open inventories of a branch that already hold given grade items. A caller passes
 * either a one-row query naming a single key or an SQL condition over stored items, and the text
 * itself decides which statement runs. Either way the conflicts end up in qrInventario, left open
 * for the caller to read, and an empty result means no conflict.
 */
#include "stock/ljdinvab.h"

#include "foundation/ljufnger_dialeto.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include <QObject>
#include <QString>

using namespace Qt::StringLiterals;

// Points to the first instance alive, which may be a short-lived one such as the local object in
// RecusaItem when no other exists.
TdmInventarioAberto *dmInventarioAberto = nullptr;

namespace {

// The grade item of one key: the items of open inventories of the branch that hold it, the
// caller's own inventory included.
const QString kSqlChave = uR"(SELECT INV.CODFIL || INV.SEQUEN AS INVENTARIO, IPR.NOMPRO AS PRODUTO, IPR.REFPRO AS REFERENCIA
  FROM TT_IIN IIN
 INNER JOIN TT_INV INV ON INV.CODFIL = IIN.CODFIL AND INV.SEQUEN = IIN.SEQUEN
 INNER JOIN TV_IPR IPR ON IPR.FILMAT = IIN.FILMAT AND IPR.CODMAT = IIN.CODMAT
                      AND IPR.CODCOR = IIN.CODCOR AND IPR.CODTAM = IIN.CODTAM
 WHERE INV.FLGEST = 'A' AND INV.CODFIL = CAST(:FILIAL AS BPCHAR)
   AND IIN.FILMAT = CAST(:FILMAT AS BPCHAR) AND IIN.CODMAT = CAST(:CODMAT AS BPCHAR)
   AND IIN.CODCOR = CAST(:CODCOR AS INTEGER) AND IIN.CODTAM = CAST(:CODTAM AS INTEGER)
 ORDER BY INV.SEQUEN)"_s;

// Items IIN that satisfy the caller's condition, against the items ATU of other open
// inventories aINV of the branch with the same grade item.
const QString kSqlCondicao = uR"(SELECT aINV.CODFIL || aINV.SEQUEN AS INVENTARIO,
       TRIM(COALESCE(NULLIF(TRIM(PRO.DESECF), ''), PRO.DESMAT)
            || CASE WHEN GRA.CODCOR <> 0 THEN ' ' || COALESCE(DIV.NOMITE, '') ELSE '' END
            || CASE WHEN GRA.CODTAM <> 0 THEN ' ' || COALESCE(SUB.NOMITE, '') ELSE '' END
            || COALESCE(' ' || PRO.ESPMAT, '')) AS PRODUTO,
       GRA.REFPRO AS REFERENCIA, IIN.NUMITE
  FROM TT_IIN IIN
 INNER JOIN TT_IIN ATU ON ATU.FILMAT = IIN.FILMAT AND ATU.CODMAT = IIN.CODMAT
                      AND ATU.CODCOR = IIN.CODCOR AND ATU.CODTAM = IIN.CODTAM
                      AND NOT (ATU.CODFIL = IIN.CODFIL AND ATU.SEQUEN = IIN.SEQUEN)
 INNER JOIN TT_INV aINV ON aINV.CODFIL = ATU.CODFIL AND aINV.SEQUEN = ATU.SEQUEN
 INNER JOIN TT_GRA GRA ON GRA.FILMAT = IIN.FILMAT AND GRA.CODMAT = IIN.CODMAT
                      AND GRA.CODCOR = IIN.CODCOR AND GRA.CODTAM = IIN.CODTAM
 INNER JOIN TT_PRO PRO ON PRO.FILMAT = GRA.FILMAT AND PRO.CODMAT = GRA.CODMAT
  LEFT JOIN TT_DIV DIV ON DIV.CODITE = GRA.CODCOR
  LEFT JOIN TD_DIV DDIV ON DDIV.CODTAB = DIV.CODDIV
  LEFT JOIN TT_SUB SUB ON SUB.CODITE = GRA.CODTAM
  LEFT JOIN TD_SUB DSUB ON DSUB.CODTAB = SUB.CODSUB
 WHERE aINV.FLGEST = 'A' AND aINV.CODFIL = CAST(:FILIAL AS BPCHAR)
   AND (%1))"_s;

} // namespace

// Both queries are children of this object, so they go with it. A later instance works on its own
// queries and leaves the global pointer alone.
TdmInventarioAberto::TdmInventarioAberto(QObject *owner, Connection *db)
    : QObject(owner), db_(db ? db : &SharedDatabase())
{
    setObjectName(u"dmInventarioAberto"_s);
    qrDinamica = new Query(db_, this);
    qrDinamica->setObjectName(u"qrDinamica"_s);
    qrInventario = new Query(db_, this);
    qrInventario->setObjectName(u"qrInventario"_s);
    if (!dmInventarioAberto)
        dmInventarioAberto = this;
}

// Clears the global pointer only when it names this object, so destroying a temporary instance
// does not unregister a longer-lived one.
TdmInventarioAberto::~TdmInventarioAberto()
{
    if (dmInventarioAberto == this)
        dmInventarioAberto = nullptr;
}

// RecusaItem's text "SELECT ... FROM DUAL" takes the first branch; gravaItens' "IIN.CODFIL = ...
// AND IIN.NUMITE IN (4, 7)" takes the second.
void TdmInventarioAberto::AbreConflitos(const QString &condicao, const QString &filial, int limite)
{
    Query &q = *qrInventario;
    q.Close();
    if (condicao.contains(u"FROM DUAL"_s, Qt::CaseInsensitive)) {
        qrDinamica->Close();
        qrDinamica->SQL().SetText(condicao);
        qrDinamica->Open();
        q.SQL().SetText(kSqlChave);
        q.ParamByName(u"FILIAL"_s).SetAsString(filial);
        // The key is read from the row just opened, so qrDinamica must be open before these
        // parameters are set.
        q.ParamByName(u"FILMAT"_s).SetAsString(qrDinamica->FieldByName(u"FILMAT"_s).AsString());
        q.ParamByName(u"CODMAT"_s).SetAsString(qrDinamica->FieldByName(u"CODMAT"_s).AsString());
        q.ParamByName(u"CODCOR"_s).SetAsInteger(qrDinamica->FieldByName(u"CODCOR"_s).AsInteger());
        q.ParamByName(u"CODTAM"_s).SetAsInteger(qrDinamica->FieldByName(u"CODTAM"_s).AsInteger());
    } else {
        // The condition enters as SQL text, so callers must quote their values and use the alias
        // IIN. The template's parentheses keep an OR in it from escaping the branch and open-state
        // filters. Item 4 held by two other open inventories gives two rows with NUMITE 4, in no
        // set order; gravaItens groups them by number.
        QString sql = kSqlCondicao.arg(condicao);
        if (limite > 0)
            sql += u"\n"_s + ClausulaLimiteLinhas(limite, 'O') + u"\n"_s + ClausulaLimiteLinhas(limite, 'P');
        q.SQL().SetText(sql);
        q.ParamByName(u"FILIAL"_s).SetAsString(filial);
    }
    q.Open();
}
