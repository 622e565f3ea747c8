// O&K of the future-delivery confirmation: the checks of every marked row, then one unit of
// work that finds the rows it writes as the search read them, splits or updates each changed
// item, updates its picking rows and commits. A refused or failed save keeps every edit.
#include "logistics/ljfeffut.h"
#include "ui_ljfeffut.h"

#include "foundation/ljfmsger.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljuupsql.h"
#include "logistics/ljdeffut.h"
#include "logistics/ljualtent.h"
#include "logistics/ljuendlot.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/unitofwork.h"
#include "platform/exception.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/waitcursor.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QScopeGuard>

#include <cmath>
#include <memory>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

const QString kAviso = u"Aviso"_s;
const QString kFalhaGravacao = u"Não foi possível efetuar a gravação!"_s;

// A save refused because another station changed a row since the search; nothing was written.
class ELinhaAlterada : public Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return u"ELinhaAlterada"_s; }
};

// An error the writer of the row already showed (the split, the address).
class EJaMostrado : public Exception {
public:
    using Exception::Exception;
    QString ClassName() const override { return u"EJaMostrado"_s; }
};

qint64 Centesimos(double v) { return qint64(std::llround(v * 10000.0)); }
QString Limite(qint64 v) { return QString::number(double(v) / 10000.0, 'f', 4); }

QString Texto(const QVariant &v) { return v.isNull() ? QString() : v.toString().trimmed(); }
bool Igual(const QVariant &a, const QVariant &b) { return Texto(a) == Texto(b); }
bool IgualNumero(const QVariant &a, const QVariant &b)
{
    return Centesimos(a.isNull() ? 0 : a.toDouble()) == Centesimos(b.isNull() ? 0 : b.toDouble());
}

// The row has changes of its own (a mark alone is not one).
bool LinhaAlterada(const Query &q)
{
    for (const char *c : {"ENTREGAR", "TIPENT", "FILEND", "NUMEND", "FILLOT", "SEQLOT"}) {
        const Field &f = q.FieldByName(QString::fromLatin1(c));
        if (f.NewValueAssigned() && !Igual(f.Value(), f.OldValue()))
            return true;
    }
    return false;
}

} // namespace

bool TfrmEfetivaEntregaFutura::ValidaLinha(QString &aviso) const
{
    const Query &q = *dm_->qrDinNotas;
    const auto texto = [&q](const char *c) { return q.FieldByName(QString::fromLatin1(c)).AsString(); };
    const auto num = [&q](const char *c) { return q.FieldByName(QString::fromLatin1(c)).AsFloat(); };
    const QString item = texto("DOCUME").trimmed() + u"-"_s + texto("NUMITE");
    const QString tipent = texto("TIPENT");
    const bool tipoMudou = tipent != texto("OLD_TIPENT");
    const bool enderecoMudou = texto("FILEND") != texto("OLD_FILEND") || texto("NUMEND") != texto("OLD_NUMEND");
    if (tipent.trimmed().isEmpty()) {
        aviso = u"Tipo de entrega não informado para o item "_s + item + u"!"_s;
        return false;
    }
    const qint64 entregar = Centesimos(num("ENTREGAR"));
    if (tipoMudou && entregar == 0) {
        aviso = u"É necessário informar quantidade a entregar para o item "_s + item +
                u" com o novo tipo de entrega!"_s;
        return false;
    }
    const qint64 qtdmov = Centesimos(num("QTDMOV")), qtdsep = Centesimos(num("QTDSEP")),
                 jaent = Centesimos(num("QTDJAENT"));
    qint64 minimo = 0, maximo = 0;
    if (tipent != u"5"_s) {
        minimo = 0;
        maximo = qtdmov - (qtdsep + jaent);
    } else {
        minimo = qtdsep;
        maximo = qtdmov - jaent;
    }
    if (maximo == 0) {
        aviso = u"É permitido apenas alterar o endereço do item "_s + item +
                u" porque ele já foi totalmente separado!"_s;
        return false;
    }
    if (entregar < minimo || entregar > maximo) {
        aviso = u"A quantidade a ser entregue para o item "_s + item + u" deve variar entre "_s + Limite(minimo) +
                u" e "_s + Limite(maximo) + u"!"_s;
        return false;
    }
    if (enderecoMudou && !tipoMudou && jaent > 0) {
        aviso = u"Para alterar o endereço de entrega do item "_s + item +
                u" informe um novo tipo de entrega. Este item já foi separado e possui nota de remessa!"_s;
        return false;
    }
    if (tipent.trimmed() != u"7"_s && texto("NUMLOT").trimmed().isEmpty() && texto("USALOT").trimmed() == u"T"_s) {
        aviso = u"É obrigatório informar o número de lote, para produtos que usam lote "_s + item + u"!"_s;
        return false;
    }
    return true;
}

bool TfrmEfetivaEntregaFutura::btOkClick()
{
    if (!ui->btOk->isEnabled())
        return false;
    ConfirmaCelula();
    Query &q = *dm_->qrDinNotas;
    const int atual = q.RecNo();
    QList<int> marcadas;
    for (int i = 1; i <= q.RecordCount(); ++i) {
        q.SetRecNo(i);
        if (q.FieldByName(u"APLICA"_s).AsString() == u"T"_s)
            marcadas << i;
    }
    if (marcadas.isEmpty()) {
        q.SetRecNo(atual);
        ExibeMensagem(u"Marque pelo menos uma nota para efetivação de entrega futura!"_s, kAviso,
                      TipoMensagem::Aviso);
        return false;
    }
    for (int i : marcadas) {
        q.SetRecNo(i);
        QString aviso;
        if (!ValidaLinha(aviso)) {
            // the row stays current, every edit kept
            ExibeMensagem(aviso, kAviso, TipoMensagem::Aviso);
            return false;
        }
    }
    try {
        const WaitCursor espera;
        Grava();
    } catch (const ELinhaAlterada &e) {
        ExibeMensagem(e.Message(), kAviso, TipoMensagem::Aviso);
        q.SetRecNo(atual);
        return false;
    } catch (const EJaMostrado &) {
        ExibeMensagem(kFalhaGravacao, u"Erro"_s, TipoMensagem::Erro);
        q.SetRecNo(atual);
        return false;
    } catch (const std::exception &e) {
        TfrmMsgDBError *formulario = TfrmMsgDBError::Instancia();
        if (formulario && dynamic_cast<const EDatabaseError *>(&e))
            formulario->TrataExcecao(nullptr, e);
        else if (const auto *ex = dynamic_cast<const Exception *>(&e))
            ExibeMensagem(ex->Message(), u"Erro"_s, TipoMensagem::Erro);
        ExibeMensagem(kFalhaGravacao, u"Erro"_s, TipoMensagem::Erro);
        q.SetRecNo(atual);
        return false;
    }
    FechaConsultas();
    AlternaModoEdicao(false);
    return true;
}

// Locks the sale items, DAV items and picking rows the save writes and compares them with what
// the search read; any difference refuses the save, naming the items. The DAVs and then the sales
// of those rows are locked first, in key order, before any line: the one lock order of the stock
// routines (headers, lines, balance rows, batches), which a picking close of the same DAV also
// keeps, so the two take turns instead of crossing. Each table is read in one statement for all
// the rows (the keys bound as one JSON value), its rows locked in key order. A lock another
// station holds is waited for only up to the connection's lock limit (ELockTimeout).
void TfrmEfetivaEntregaFutura::ConfereLinhas(Connection &conexao)
{
    Query &q = *dm_->qrDinNotas;
    Query &v = *dm_->qrDin_Ivo;
    QList<int> linhas;   // the grid's rows the save writes, in its order
    QJsonArray chavesVenda, chavesDav;
    for (int i = 1; i <= q.RecordCount(); ++i) {
        q.SetRecNo(i);
        if (q.FieldByName(u"APLICA"_s).AsString() != u"T"_s || !LinhaAlterada(q))
            continue;
        const auto velho = [&q](const char *c) { return q.FieldByName(QString::fromLatin1(c)).OldValue(); };
        const auto texto = [](const QVariant &x) { return x.isNull() ? QJsonValue() : QJsonValue(x.toString()); };
        chavesVenda.append(QJsonObject{{u"i"_s, int(linhas.size())},
                                       {u"codfil"_s, texto(velho("CODFIL"))},
                                       {u"sequen"_s, texto(velho("SEQUEN"))},
                                       {u"numite"_s, velho("NUMITE").toInt()}});
        chavesDav.append(QJsonObject{{u"i"_s, int(linhas.size())},
                                     {u"codfil"_s, texto(velho("IOR_CODFIL"))},
                                     {u"tipped"_s, texto(velho("IOR_TIPPED"))},
                                     {u"numped"_s, texto(velho("IOR_NUMPED"))},
                                     {u"numite"_s, velho("IOR_NUMITE").isNull() ? QJsonValue()
                                                                                : QJsonValue(velho("IOR_NUMITE").toInt())}});
        linhas << i;
    }
    if (linhas.isEmpty())
        return;
    const auto json = [](const QJsonArray &a) { return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact)); };
    const QString chaveVenda = u" FROM JSONB_TO_RECORDSET(CAST(:CHAVES AS JSONB))"
                               " AS X(I INTEGER, CODFIL BPCHAR, SEQUEN BPCHAR, NUMITE INTEGER)"_s;
    // each row's values in the table, by its position in the list
    const auto le = [&](const QString &sql, const QJsonArray &chaves) {
        auto r = std::make_unique<Query>(&conexao);
        r->SQL().SetText(sql);
        r->ParamByName(u"CHAVES"_s).SetAsString(json(chaves));
        r->Open();
        return r;
    };
    QList<QVariantMap> vendas(linhas.size()), davs(linhas.size());
    QList<QStringList> volumes(linhas.size());
    QList<bool> temVenda(linhas.size(), false), temDav(linhas.size(), false);
    {
        // the headers first: the DAVs, then the sales, as the item split locks them after (the same
        // mode, so it only finds them held)
        le(u"SELECT 1 FROM TT_ORC ORC WHERE (ORC.CODFIL, ORC.TIPPED, ORC.NUMPED) IN (SELECT X.CODFIL, X.TIPPED, X.NUMPED"
           " FROM JSONB_TO_RECORDSET(CAST(:CHAVES AS JSONB)) AS X(I INTEGER, CODFIL BPCHAR, TIPPED BPCHAR, NUMPED BPCHAR,"
           " NUMITE INTEGER)) ORDER BY ORC.CODFIL, ORC.TIPPED, ORC.NUMPED FOR UPDATE OF ORC"_s,
           chavesDav);
        le(u"SELECT 1 FROM TT_VEN VEN WHERE (VEN.CODFIL, VEN.SEQUEN) IN (SELECT X.CODFIL, X.SEQUEN"_s + chaveVenda
               + u") ORDER BY VEN.CODFIL, VEN.SEQUEN FOR UPDATE OF VEN"_s,
           chavesVenda);
        const auto ive = le(u"SELECT X.I, IVE.QTDMOV, COALESCE(IVE.QTDFUT, 0) AS QTDFUT, IVE.QTDPEN, IVE.SIGNAT, IVE.FILLOT,"
                            " IVE.SEQLOT, IVE.SITMOV, IVE.FLGFUT"_s
                                + chaveVenda
                                + u" JOIN TT_IVE IVE ON IVE.CODFIL = X.CODFIL AND IVE.SEQUEN = X.SEQUEN AND IVE.NUMITE = X.NUMITE"
                                  " ORDER BY IVE.CODFIL, IVE.SEQUEN, IVE.NUMITE FOR UPDATE OF IVE"_s,
                            chavesVenda);
        for (ive->First(); !ive->Eof(); ive->Next()) {
            const int i = ive->Fields(0).AsInteger();
            temVenda[i] = true;
            for (int c = 1; c < ive->FieldCount(); ++c)
                vendas[i].insert(ive->Fields(c).FieldName().toUpper(), ive->Fields(c).Value());
        }
        const auto ior = le(u"SELECT X.I, IOR.TIPENT, IOR.FILEND, IOR.NUMEND, IOR.QTDITE, IOR.FLGEST, IOR.FILIVE, IOR.SEQIVE,"
                            " IOR.NUMIVE FROM JSONB_TO_RECORDSET(CAST(:CHAVES AS JSONB))"
                            " AS X(I INTEGER, CODFIL BPCHAR, TIPPED BPCHAR, NUMPED BPCHAR, NUMITE INTEGER)"
                            " JOIN TT_IOR IOR ON IOR.CODFIL = X.CODFIL AND IOR.TIPPED = X.TIPPED"
                            " AND IOR.NUMPED = X.NUMPED AND IOR.NUMITE = X.NUMITE"
                            " ORDER BY IOR.CODFIL, IOR.TIPPED, IOR.NUMPED, IOR.NUMITE FOR UPDATE OF IOR"_s,
                            chavesDav);
        for (ior->First(); !ior->Eof(); ior->Next()) {
            const int i = ior->Fields(0).AsInteger();
            temDav[i] = true;
            for (int c = 1; c < ior->FieldCount(); ++c)
                davs[i].insert(ior->Fields(c).FieldName().toUpper(), ior->Fields(c).Value());
        }
        const auto ivo = le(u"SELECT X.I, IVO.FILVOL, IVO.SEQUEN, IVO.SIGNAT, IVO.FLGEST"_s + chaveVenda
                                + u" JOIN TT_IVO IVO ON IVO.FILIVE = X.CODFIL AND IVO.SEQIVE = X.SEQUEN AND IVO.NUMIVE = X.NUMITE"
                                  " ORDER BY IVO.FILVOL, IVO.SEQUEN FOR UPDATE OF IVO"_s,
                            chavesVenda);
        for (ivo->First(); !ivo->Eof(); ivo->Next())
            volumes[ivo->Fields(0).AsInteger()] << Texto(ivo->Fields(1).Value()) + u'|' + Texto(ivo->Fields(2).Value()) +
                                                       u'|' + Texto(ivo->Fields(3).Value()) + u'|' +
                                                       Texto(ivo->Fields(4).Value());
    }
    QStringList mudados;
    for (int n = 0; n < linhas.size(); ++n) {
        q.SetRecNo(linhas.at(n));
        const auto velho = [&q](const char *c) { return q.FieldByName(QString::fromLatin1(c)).OldValue(); };
        const QString item = q.FieldByName(u"DOCUME"_s).AsString().trimmed() + u"-"_s +
                             q.FieldByName(u"NUMITE"_s).AsString();
        bool igual = temVenda.at(n);
        if (igual) {
            const auto atual = [&](const char *c) { return vendas.at(n).value(QString::fromLatin1(c)); };
            igual = IgualNumero(atual("QTDMOV"), velho("OLD_QTDMOV")) &&
                    IgualNumero(atual("QTDFUT"), velho("OLD_QTDFUT")) &&
                    IgualNumero(atual("QTDPEN"), velho("OLD_QTDPEN")) && Igual(atual("SIGNAT"), velho("SIGNAT")) &&
                    Igual(atual("FILLOT"), velho("OLD_FILLOT")) && Igual(atual("SEQLOT"), velho("OLD_SEQLOT")) &&
                    Texto(atual("SITMOV")) != u"C"_s && Texto(atual("FLGFUT")) != u"E"_s;
        }
        if (igual) {
            const auto atual = [&](const char *c) { return davs.at(n).value(QString::fromLatin1(c)); };
            igual = temDav.at(n) && Igual(atual("TIPENT"), velho("OLD_TIPENT")) &&
                    Igual(atual("FILEND"), velho("OLD_FILEND")) && Igual(atual("NUMEND"), velho("OLD_NUMEND")) &&
                    IgualNumero(atual("QTDITE"), velho("OLD_QTDITE")) && Texto(atual("FLGEST")) != u"C"_s &&
                    Igual(atual("FILIVE"), velho("CODFIL")) && Igual(atual("SEQIVE"), velho("SEQUEN")) &&
                    Igual(atual("NUMIVE"), velho("NUMITE"));
        }
        if (igual) {
            // the item's picking rows: none new, none gone, none changed
            QStringList lidos;
            for (int j = 1; j <= v.RecordCount(); ++j) {
                v.SetRecNo(j);
                if (Igual(v.FieldByName(u"FILIVE"_s).OldValue(), velho("CODFIL")) &&
                    Igual(v.FieldByName(u"SEQIVE"_s).OldValue(), velho("SEQUEN")) &&
                    Igual(v.FieldByName(u"NUMIVE"_s).OldValue(), velho("NUMITE")))
                    lidos << Texto(v.FieldByName(u"FILVOL"_s).OldValue()) + u'|' +
                                 Texto(v.FieldByName(u"SEQUEN"_s).OldValue()) + u'|' +
                                 Texto(v.FieldByName(u"SIGNAT"_s).OldValue()) + u'|' +
                                 Texto(v.FieldByName(u"FLGEST"_s).OldValue());
            }
            QStringList agora = volumes.at(n);
            lidos.sort();
            agora.sort();
            igual = lidos == agora;
        }
        if (!igual)
            mudados << item;
    }
    if (!mudados.isEmpty())
        throw ELinhaAlterada(
            (mudados.size() == 1 ? u"O item "_s + mudados.first() + u" foi alterado por outra estação"_s
                                 : u"Os itens "_s + mudados.join(u", "_s) + u" foram alterados por outra estação"_s) +
            u" depois da pesquisa. Nada foi gravado; pesquise novamente para ver os valores atuais."_s);
}

void TfrmEfetivaEntregaFutura::Grava()
{
    Connection &conexao = conexao_ ? *conexao_ : SharedDatabase();
    Query &q = *dm_->qrDinNotas;
    Query &v = *dm_->qrDin_Ivo;
    QList<int> alteradas;
    for (int i = 1; i <= q.RecordCount(); ++i) {
        q.SetRecNo(i);
        if (q.FieldByName(u"APLICA"_s).AsString() == u"T"_s && LinhaAlterada(q))
            alteradas << i;
    }
    // The picking rows of every item written now are marked (cancelled when the whole item
    // moves) inside the save, and the marks last only as long as it: a save that does not
    // commit drops them, so an item the user then gives up keeps its picking rows as they are.
    auto desmarca = qScopeGuard([&v] { v.CancelUpdates(); });
    UnitOfWork unidade(conexao);
    ConfereLinhas(conexao);
    for (int i : alteradas) {
        q.SetRecNo(i);
        const bool cancela = q.FieldByName(u"CANCELA_ORIGINAL"_s).AsString() == u"T"_s;
        for (int j = 1; j <= v.RecordCount(); ++j) {
            v.SetRecNo(j);
            if (!Igual(v.FieldByName(u"FILIVE"_s).Value(), q.FieldByName(u"CODFIL"_s).Value()) ||
                !Igual(v.FieldByName(u"SEQIVE"_s).Value(), q.FieldByName(u"SEQUEN"_s).Value()) ||
                !Igual(v.FieldByName(u"NUMIVE"_s).Value(), q.FieldByName(u"NUMITE"_s).Value()))
                continue;
            v.Edit();
            v.FieldByName(u"ALTERADO"_s).SetValue(u"T"_s);
            v.FieldByName(u"FLGEST"_s).SetValue(cancela ? QVariant(u"C"_s) : v.FieldByName(u"FLGEST"_s).OldValue());
            v.Post();
        }
    }
    const RecursosTipoEntrega recursos{SubsttFutAtivo, IcmsEfetAtivo};
    // Rows moving to another delivery type are moved together, one statement per table over
    // them; rows changing their address alone are written as they come, after the moves of the
    // rows above them, so the first failing row in the grid's order is the one reported.
    QList<LinhaTipoEntrega> movidas;
    const auto moveTipos = [&] {
        if (movidas.isEmpty())
            return;
        // the values divided are those of the locked rows, whatever the search read
        LeColunasDivididas(conexao, movidas, recursos);
        try {
            AlteraTiposEntrega(conexao, movidas, recursos);
        } catch (const Exception &e) {
            throw EJaMostrado(e.Message());
        }
        movidas.clear();
    };
    for (int i : alteradas) {
        q.SetRecNo(i);
        if (q.FieldByName(u"TIPENT"_s).AsString() != q.FieldByName(u"OLD_TIPENT"_s).AsString()) {
            movidas << LinhaTipoEntrega::DaGrade(q);
        } else {
            moveTipos();
            q.SetRecNo(i);
            try {
                endlot_->AlteraEnderecoEntrega(conexao);
            } catch (const Exception &e) {
                throw EJaMostrado(e.Message());
            }
            dm_->updNotas->Apply(UpdateKind::Modify);
        }
    }
    moveTipos();
    for (int j = 1; j <= v.RecordCount(); ++j) {
        v.SetRecNo(j);
        if (v.FieldByName(u"ALTERADO"_s).AsString() == u"T"_s)
            dm_->up_Ivo->Apply(UpdateKind::Modify);
    }
    unidade.Commit();
    q.CommitUpdates();
    v.CommitUpdates();
    desmarca.dismiss();
}
