// The writing side of the load distribution: the order of a missing item, the checks of the
// loads, the locks that keep two stations from writing over each other, the partial
// separation of a DAV item or a sale note's item and the cached loads and items.
#include "logistics/ljdlogen.h"

#include "foundation/ljufnger_geral.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/unitofwork.h"
#include "platform/sysutils.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The amounts of a DAV item that belong to its whole quantity, each with the decimals its
// share is written with.
struct Montante {
    // The name does three jobs: a column of TT_IOR, a parameter of the statements and a field of
    // qr_Montagem, so an entry needs a match in both places.
    const char *campo;
    // Passed to both the rounding and the text form of a share, so the number bound has no more
    // decimals than the rounded one.
    int decimais;
};
// ConfereOutrasEstacoes compares these same columns before SeparaParcialmenteItemOrcamento divides
// them, so an amount added here is checked, reduced on the old item and given to the new one
// without further change.
const Montante kMontantes[] = {
    {"VLRCUS", 2}, {"VLRPGT", 2}, {"DESICM", 2}, {"DESCON", 2}, {"BASICM", 2}, {"VLRICM", 2},
    {"BASSUB", 2}, {"VLRSUB", 2}, {"BASSTC", 4}, {"VLRSTC", 4}, {"ISEICM", 2}, {"VLRFRE", 2},
    {"DESRAT", 2}, {"VLRSEG", 2}, {"BASIPI", 2}, {"VLRIPI", 2}, {"VLRIPIFRE", 2},
};

// The columns a new DAV item takes unchanged from the item it was divided from.
const char *const kCopiadas[] = {
    "FILIVE", "SEQIVE", "NUMIVE", "TIPENT", "FILEND", "NUMEND", "FILRES", "FILMAT", "CODMAT", "CODCOR",
    "CODTAM", "PERIPI", "VLRITE", "FILFOR", "CODFOR", "PREUNI", "RESULT", "VLRENT", "NUMFOR", "MONTAR",
    "PHOMAR", "PHOTIP", "PHOISO", "PHOOUT", "PROMOC", "FILPAR", "CODPAR", "TIPPAR", "FILUSU", "CODUSU",
    "APLICA", "REPETE", "PERIOD", "DIADUR", "CODMUL", "CODAMB", "FILDOU", "SEQDOU", "FILEQP", "SEQEQP",
    "TIPPGT", "FILRCT", "SEQRCT", "ENTREG", "FILORI", "TIPORI", "NUMORI", "ITEORI", "ECFVEN", "NUMITE_PAF",
    "MVAVEN", "TAXICM", "TAXSUB", "REDICM", "REDSUB", "FLGEST_PAF", "FILLOT", "SEQLOT", "SUBFRE", "ICMTIP",
};

QString Texto(const Query *q, const char *campo) { return q->FieldByName(QLatin1String(campo)).AsString(); }
double Numero(const Query *q, const char *campo) { return q->FieldByName(QLatin1String(campo)).AsFloat(); }
bool Vazio(const QString &texto) { return texto.trimmed().isEmpty(); }
bool Nulo(const QVariant &v) { return !v.isValid() || v.isNull(); }

// A number as the statements write it: fixed notation with a point.
QString NumeroSQL(double valor, int decimais) { return QString::number(valor, 'f', decimais); }

// Two values of one column: texts exactly, numbers to the fourth decimal, null only with null.
bool Iguais(const QVariant &a, const QVariant &b, bool numero)
{
    if (Nulo(a) || Nulo(b))
        return Nulo(a) && Nulo(b);
    // Half a unit of the fourth decimal absorbs binary rounding: 1.00004 equals 1, while 1.0001
    // differs.
    if (numero)
        return std::abs(a.toDouble() - b.toDouble()) < 0.00005;
    // No trimming here, so trailing blanks count as a difference.
    return a.toString() == b.toString();
}

// The (a, b) pairs of keys as a list of rows for "IN (VALUES ...)".
QString ListaChaves(const QList<QStringList> &chaves)
{
    // Two keys (01, A1) and (01, A2) give ('01', 'A1'), ('01', 'A2'). An empty list gives empty
    // text, which would leave "VALUES )" in the statement, so callers test for emptiness first.
    QStringList linhas;
    for (const QStringList &c : chaves) {
        QStringList v;
        for (const QString &parte : c)
            v << QuotedStr(parte);
        linhas << u"("_s + v.join(u", "_s) + u")"_s;
    }
    return linhas.join(u", "_s);
}

// Every row of a dataset, whatever its filter, its cursor and filter back afterwards.
class SemFiltro {
public:
    // The filter state and the row number are read before the filter goes off, because the row
    // number has to be the one of the filtered view. The members are initialized in the order they
    // are declared, before the constructor body runs.
    explicit SemFiltro(Query *q) : q_(q), filtrado_(q->Filtered()), linha_(q->RecNo()) { q_->SetFiltered(false); }
    // Runs on an exception too, so a conflict raised in the middle of a loop still gives the grid
    // its filter and row back.
    ~SemFiltro()
    {
        // The filter comes back before the row, since linha_ was counted with it on.
        q_->SetFiltered(filtrado_);
        // Rows may have left the filtered view meanwhile, as when a state changed in the loop; a
        // number beyond the count is not restored.
        if (linha_ > 0 && linha_ <= q_->RecordCount())
            q_->SetRecNo(linha_);
    }

private:
    Query *q_;
    bool filtrado_;
    int linha_;
};

// Document and item number for the messages: document 123, item 2 gives "123-2".
QString DescricaoItem(const Query *q) { return Texto(q, "DOCUME").trimmed() + u"-"_s + Texto(q, "DOCITE").trimmed(); }

} // namespace

void DefineCampo(Query *q, const char *campo, const QVariant &valor)
{
    // The row has to be in edit already; DesfazTransacao, for one, calls Edit before and Post
    // after.
    q->FieldByName(QLatin1String(campo)).SetValueOverReadOnly(valor);
}

// ---------------------------------------------------------------- loads

bool TdmLogisticaEntrega::CargaAlterada(const Query &cargas)
{
    // Compares values rather than the row's status in the cache, so a plate changed and then typed
    // back as it was counts as unchanged.
    for (const char *c : {"FLGEST", "PLACAS", "FILMOT", "CODMOT"})
        if (Texto(&cargas, c) != cargas.FieldByName(u"OLD_"_s + QLatin1String(c)).AsString())
            return true;
    return false;
}

bool TdmLogisticaEntrega::VeiculoCadastrado(const QString &placa)
{
    // Closed before the parameter changes and again after the answer, so each call runs the query
    // for its own plate.
    qr_Vei->Close();
    qr_Vei->ParamByName(u"PLACAS"_s).SetAsString(placa);
    qr_Vei->Open();
    const bool existe = !qr_Vei->IsEmpty();
    qr_Vei->Close();
    return existe;
}

bool TdmLogisticaEntrega::CargaPossuiNotas(const QString &codfil, const QString &sequen)
{
    // qr_UsoGeral is shared by many methods here, so a caller cannot be walking through its rows
    // when it calls this one.
    qr_UsoGeral->Close();
    qr_UsoGeral->SQL().Assign({u"SELECT CAST(COUNT(*) AS INTEGER) AS QUANTI"_s, u"  FROM TT_IRO"_s,
                               u" WHERE CODFIL = :CODFIL AND SEQUEN = :SEQUEN AND FLGEST <> 'C'"_s});
    qr_UsoGeral->ParamByName(u"CODFIL"_s).SetAsString(codfil);
    qr_UsoGeral->ParamByName(u"SEQUEN"_s).SetAsString(sequen);
    qr_UsoGeral->Open();
    // COUNT gives one row even for a load without notes, so the field can be read without an Eof
    // test. A note whose state is null is not counted, since null <> 'C' is not true in SQL.
    const bool possui = qr_UsoGeral->FieldByName(u"QUANTI"_s).AsInteger() > 0;
    qr_UsoGeral->Close();
    return possui;
}

QStringList TdmLogisticaEntrega::ItensAtivosCarga(const QString &codfil, const QString &sequen)
{
    // Reads through the private connection, so inside the save it sees the items already written
    // in the open transaction, but not changes still in the cache. ConfereCargasCanceladas depends
    // on this.
    qr_UsoGeral->Close();
    qr_UsoGeral->SQL().Assign({u"SELECT FILVOL, SEQUEN FROM TT_IVO"_s,
                               u" WHERE FILROM = :FILROM AND SEQROM = :SEQROM AND FLGEST <> 'C'"_s});
    qr_UsoGeral->ParamByName(u"FILROM"_s).SetAsString(codfil);
    qr_UsoGeral->ParamByName(u"SEQROM"_s).SetAsString(sequen);
    qr_UsoGeral->Open();
    // The keys are copied out so that the shared query is closed and free again when the caller
    // gets them.
    QStringList itens;
    for (qr_UsoGeral->First(); !qr_UsoGeral->Eof(); qr_UsoGeral->Next())
        itens << Texto(qr_UsoGeral, "FILVOL") + u'|' + Texto(qr_UsoGeral, "SEQUEN");
    qr_UsoGeral->Close();
    return itens;
}

// ---------------------------------------------------------------- order

void TdmLogisticaEntrega::LimitaEsperaBloqueio()
{
    // SET LOCAL lasts until the transaction ends and has no effect outside one, so it must follow
    // the start of the transaction. The value is in milliseconds; the floor of 1 is there because
    // 0 would turn the limit off and a negative value would be refused.
    db_LogEnt().ExecuteDirect(u"SET LOCAL lock_timeout = %1"_s.arg(qMax(1, EsperaBloqueio)));
}

void TdmLogisticaEntrega::RegistraEncomenda()
{
    Connection &db = db_LogEnt();
    // Remembers who opened the transaction: one that was already open holds earlier orders and
    // must survive a failure of this one.
    const bool aberta = db.InTransaction();
    if (!aberta)
        db.StartTransaction();
    try {
        // a failed order is undone to its savepoint: the orders placed before stay
        UnitOfWork encomenda(db);
        // Set before the two writes of the order, as either may have to wait for a row another
        // station holds.
        LimitaEsperaBloqueio();
        escreveEncomenda();
        // Keeps the order inside the outer transaction, which stays open; the sale item it updated
        // therefore stays locked until the save or the undo ends that transaction.
        encomenda.Commit();
    } catch (...) {
        // Undoes the whole transaction when it was started here for this order, so no empty one is
        // left open after a failure.
        if (!aberta && db.InTransaction())
            db.Rollback();
        // The error leaves before the key is recorded, so encomendas_ holds no order that failed.
        throw;
    }
    // The cached state of the item is not changed here. DesfazTransacao and RefazEncomendas act on
    // the items listed in this set whose cached state is 'O', so the caller has to set that state
    // for them to be found.
    encomendas_.insert(Texto(qr_Montagem, "FILVOL") + u'|' + Texto(qr_Montagem, "SEQUEN"));
}

void TdmLogisticaEntrega::escreveEncomenda()
{
    // Works on the current row and starts no transaction. The link and the sale item's update
    // belong together, so the caller provides the transaction that keeps or drops both.
    Query *itens = qr_Montagem;
    // the typed and read values are bound, never pasted into the text
    const bool dav = !Vazio(Texto(itens, "FILPED"));
    qr_UsoGeral->Close();
    qr_UsoGeral->SQL().Assign({
        u"INSERT INTO TT_IVEXIPE (CODFIL, FILIVE, SEQIVE, NUMIVE, FLGEST, QTDENC, FILMAT, CODMAT, CODCOR, CODTAM,"_s,
        u"                        ATU_EM, DATINC, DATOPE, FILPED, TIPPED, NUMPED, NUMITE)"_s,
        u"VALUES (:CODFIL, :FILIVE, :SEQIVE, CAST(:NUMIVE AS INTEGER), 'A', CAST(:QTDENC AS NUMERIC), :FILMAT,"_s,
        u"        :CODMAT, CAST(:CODCOR AS INTEGER), CAST(:CODTAM AS INTEGER), AGORA(), AGORA(), TRUNC(AGORA()),"_s,
        u"        CAST(:FILPED AS CHAR(3)), CAST(:TIPPED AS CHAR(1)), CAST(:NUMPED AS CHAR(8)),"_s,
        u"        CAST(:NUMITE AS INTEGER))"_s,
    });
    // Looks the parameter up in whatever text qr_UsoGeral holds at the time, so the same helper
    // serves the insert and the update after it.
    const auto param = [&](const char *nome, const QVariant &valor) {
        qr_UsoGeral->ParamByName(QLatin1String(nome)).SetValue(valor);
    };
    param("CODFIL", Texto(itens, "FILVOL"));
    param("FILIVE", Texto(itens, "FILIVE"));
    param("SEQIVE", Texto(itens, "SEQIVE"));
    param("NUMIVE", itens->FieldByName(u"NUMIVE"_s).AsInteger());
    // Quantities travel as text with four decimals and are cast in the statement: 2.5 goes as
    // "2.5000", so no binary fraction reaches the NUMERIC column.
    param("QTDENC", NumeroSQL(Numero(itens, "QTDFAL"), 4));
    param("FILMAT", Texto(itens, "FILMAT"));
    param("CODMAT", Texto(itens, "CODMAT"));
    param("CODCOR", itens->FieldByName(u"CODCOR"_s).AsInteger());
    param("CODTAM", itens->FieldByName(u"CODTAM"_s).AsInteger());
    // For an item without a DAV the four key columns go null together, instead of blank texts and
    // an item number 0. The nulls carry a type, and the statement casts them as well.
    param("FILPED", dav ? QVariant(Texto(itens, "FILPED")) : QVariant(QMetaType(QMetaType::QString)));
    param("TIPPED", dav ? QVariant(Texto(itens, "TIPPED")) : QVariant(QMetaType(QMetaType::QString)));
    param("NUMPED", dav ? QVariant(Texto(itens, "NUMPED")) : QVariant(QMetaType(QMetaType::QString)));
    param("NUMITE", dav ? QVariant(itens->FieldByName(u"NUMITE"_s).AsInteger()) : QVariant(QMetaType(QMetaType::Int)));
    qr_UsoGeral->ExecSQL();

    qr_UsoGeral->Close();
    qr_UsoGeral->SQL().Assign({u"UPDATE TT_IVE SET FLGFUT = 'E', QTDFUT = CAST(:QTDFUT AS NUMERIC)"_s,
                               u" WHERE CODFIL = :FILIVE AND SEQUEN = :SEQIVE AND NUMITE = CAST(:NUMIVE AS INTEGER)"_s});
    // The same QTDFAL as in the link above, so the quantity ordered and the future quantity of the
    // sale item agree.
    param("QTDFUT", NumeroSQL(Numero(itens, "QTDFAL"), 4));
    param("FILIVE", Texto(itens, "FILIVE"));
    param("SEQIVE", Texto(itens, "SEQIVE"));
    param("NUMIVE", itens->FieldByName(u"NUMIVE"_s).AsInteger());
    qr_UsoGeral->ExecSQL();
    qr_UsoGeral->Close();
}

void TdmLogisticaEntrega::DesfazTransacao()
{
    // The rollback comes first and does not depend on there being orders: other work in the
    // transaction is dropped as well.
    Connection &db = db_LogEnt();
    if (db.InTransaction())
        db.Rollback();
    // Without orders, or with the items closed, there is no cached state to put back.
    if (encomendas_.isEmpty() || !qr_Montagem->Active())
        return;
    // the orders are gone with the transaction: their items are missing again
    SemFiltro todos(qr_Montagem);
    // The filter is off during the loop, so an ordered item hidden from the grid is found too, and
    // a row whose state changes does not drop out of the view in the middle of the walk.
    for (qr_Montagem->First(); !qr_Montagem->Eof(); qr_Montagem->Next()) {
        const QString chave = Texto(qr_Montagem, "FILVOL") + u'|' + Texto(qr_Montagem, "SEQUEN");
        // The state is tested as well as the key: an item the user has since moved from 'O' to
        // another state keeps it.
        if (encomendas_.contains(chave) && Texto(qr_Montagem, "FLGEST") == u"O"_s) {
            qr_Montagem->Edit();
            DefineCampo(qr_Montagem, "FLGEST", u"F"_s);
            // Posts to the cached row; the database gets it when GravaItens applies the changes.
            qr_Montagem->Post();
        }
    }
    encomendas_.clear();
}

void TdmLogisticaEntrega::RefazEncomendas()
{
    // Needs a transaction already open: escreveEncomenda starts none, and no savepoint is set
    // here, so an error leaves the caller to roll back.
    if (encomendas_.isEmpty() || !qr_Montagem->Active())
        return;
    SemFiltro todos(qr_Montagem);
    // Collected apart from encomendas_, so that an item no longer in 'O' drops out: with A and B
    // in the set and B now in 'F', A is written again and the set becomes A alone.
    QSet<QString> refeitas;
    for (qr_Montagem->First(); !qr_Montagem->Eof(); qr_Montagem->Next()) {
        const QString chave = Texto(qr_Montagem, "FILVOL") + u'|' + Texto(qr_Montagem, "SEQUEN");
        if (!encomendas_.contains(chave) || Texto(qr_Montagem, "FLGEST") != u"O"_s)
            continue;
        escreveEncomenda();
        refeitas.insert(chave);
    }
    // Replaced after the last order is written; if one fails, the old set stays and the whole call
    // can be repeated.
    encomendas_ = refeitas;
}

// ---------------------------------------------------------------- checks against other stations

void TdmLogisticaEntrega::ConfereOutrasEstacoes()
{
    // Four steps, each locking its rows in key order: the loads changed, the items, the loads the
    // items touch, the DAV items to divide. The locks last until the transaction ends, so what is
    // compared here cannot change before the writes that follow. It has to run before them,
    // because the rows would afterwards differ from the values read.
    Query *itens = qr_Montagem;
    Query *cargas = qr_Cargas;
    SemFiltro todosItens(itens);
    SemFiltro todasCargas(cargas);
    // every difference is collected, so the screen reads again all that changed at once
    QStringList mensagens;
    QSet<QString> cargasAlteradas, itensAlterados;
    // A load can fail both as one this save changes and as one its items touch; the first message
    // stands and the second is dropped.
    const auto cargaAlterada = [&](const QString &chave, const QString &mensagem) {
        if (!cargasAlteradas.contains(chave))
            mensagens << mensagem;
        cargasAlteradas.insert(chave);
    };

    // loads inserted here, the state of each listed load as read, and the loads whose state,
    // plate or driver this save writes
    QSet<QString> novas;
    // codigos also gets the loads inserted here, while situacaoLida holds the ones that existed at
    // the loading; the check of touched loads uses its keys to tell which loads the grid lists.
    QHash<QString, QString> situacaoLida, codigos;
    QList<QStringList> chavesCargas;
    for (cargas->First(); !cargas->Eof(); cargas->Next()) {
        const QString chave = Texto(cargas, "CODFIL") + u'|' + Texto(cargas, "SEQUEN");
        codigos.insert(chave, Texto(cargas, "CODIGO").trimmed());
        // A load inserted here has no row in the database to lock or compare.
        if (cargas->RowUpdateStatus() == UpdateStatus::Inserted) {
            novas.insert(chave);
            continue;
        }
        situacaoLida.insert(chave, Texto(cargas, "OLD_FLGEST"));
        // Modified alone is not enough: a row whose totals changed has that status too, and needs
        // no lock of its own here.
        if (cargas->RowUpdateStatus() == UpdateStatus::Modified && CargaAlterada(*cargas))
            chavesCargas << QStringList{Texto(cargas, "CODFIL"), Texto(cargas, "SEQUEN")};
    }
    if (!chavesCargas.isEmpty()) {
        qr_UsoGeral->Close();
        // FOR UPDATE makes another station's change of these loads wait for this save, and makes
        // this save wait for one already under way, up to the limit of LimitaEsperaBloqueio when
        // it was set.
        qr_UsoGeral->SQL().SetText(u"SELECT CODFIL, SEQUEN, FLGEST, PLACAS, FILMOT, CODMOT, SIGNAT FROM TT_ROM"
                                   u" WHERE (CODFIL, SEQUEN) IN (VALUES "_s
                                   + ListaChaves(chavesCargas) + u") ORDER BY CODFIL, SEQUEN FOR UPDATE"_s);
        qr_UsoGeral->Open();
        // The five values go in the order of the list lido below; the comparison goes by position,
        // so the two must change together.
        QHash<QString, QVariantList> lidas;
        for (qr_UsoGeral->First(); !qr_UsoGeral->Eof(); qr_UsoGeral->Next())
            lidas.insert(Texto(qr_UsoGeral, "CODFIL") + u'|' + Texto(qr_UsoGeral, "SEQUEN"),
                         {qr_UsoGeral->FieldByName(u"FLGEST"_s).Value(), qr_UsoGeral->FieldByName(u"PLACAS"_s).Value(),
                          qr_UsoGeral->FieldByName(u"FILMOT"_s).Value(), qr_UsoGeral->FieldByName(u"CODMOT"_s).Value(),
                          qr_UsoGeral->FieldByName(u"SIGNAT"_s).Value()});
        qr_UsoGeral->Close();
        for (cargas->First(); !cargas->Eof(); cargas->Next()) {
            const QString chave = Texto(cargas, "CODFIL") + u'|' + Texto(cargas, "SEQUEN");
            if (!chavesCargas.contains(QStringList{Texto(cargas, "CODFIL"), Texto(cargas, "SEQUEN")}))
                continue;
            // A load deleted meanwhile is not in the hash and gives an empty list, whose size 0
            // against 5 counts as a change.
            const QVariantList banco = lidas.value(chave);
            const QVariantList lido = {cargas->FieldByName(u"OLD_FLGEST"_s).Value(),
                                       cargas->FieldByName(u"OLD_PLACAS"_s).Value(),
                                       cargas->FieldByName(u"OLD_FILMOT"_s).Value(),
                                       cargas->FieldByName(u"OLD_CODMOT"_s).Value(),
                                       cargas->FieldByName(u"SIGNAT"_s).OldValue()};
            bool igual = banco.size() == lido.size();
            // Position 4 is SIGNAT, compared as a number; the four before it are compared as text.
            for (int i = 0; igual && i < lido.size(); ++i)
                igual = Iguais(banco.at(i), lido.at(i), i == 4);
            if (!igual)
                cargaAlterada(chave, u"A carga "_s + Texto(cargas, "CODIGO").trimmed()
                                         + u" foi alterada em outra estação depois que a tela foi carregada."_s);
        }
    }

    // the delivery items this save writes, as read; the loads they leave, enter or change in
    // place; the DAV items they divide
    QList<QStringList> chavesItens, tocadas, chavesIor;
    // vistas keeps a load from being listed twice; destinos holds the loads that gain an item,
    // which face the stricter test below.
    QSet<QString> vistas, destinos;
    // Skips an item's blank load, which means no load, and the loads inserted here, which have no
    // row to lock yet.
    const auto toca = [&](const QString &filrom, const QString &seqrom) {
        const QString chave = filrom + u'|' + seqrom;
        if (Vazio(filrom) || Vazio(seqrom) || novas.contains(chave) || vistas.contains(chave))
            return;
        vistas.insert(chave);
        tocadas << QStringList{filrom, seqrom};
    };
    for (itens->First(); !itens->Eof(); itens->Next()) {
        // A new item has no row to compare, but the load it enters must still be open.
        if (itens->RowUpdateStatus() == UpdateStatus::Inserted) {
            toca(Texto(itens, "FILROM"), Texto(itens, "SEQROM"));
            destinos.insert(Texto(itens, "FILROM") + u'|' + Texto(itens, "SEQROM"));
            continue;
        }
        if (itens->RowUpdateStatus() != UpdateStatus::Modified)
            continue;
        // The key is taken as read, since that is how the database row is still identified.
        chavesItens << QStringList{itens->FieldByName(u"FILVOL"_s).OldValue().toString(),
                                   itens->FieldByName(u"SEQUEN"_s).OldValue().toString()};
        const QString filrom = Texto(itens, "FILROM"), seqrom = Texto(itens, "SEQROM");
        const QString filAntes = itens->FieldByName(u"FILROM"_s).OldValue().toString();
        const QString seqAntes = itens->FieldByName(u"SEQROM"_s).OldValue().toString();
        // Both ends of a move are touched: for an item taken from load 10 to load 12, both are
        // locked, 12 has to be open and 10 has to be as the screen read it.
        toca(filAntes, seqAntes);
        toca(filrom, seqrom);
        // An item changed without leaving its load does not make that load a receiver, so items in
        // a load that was already closed at the loading can still be saved.
        if (filrom != filAntes || seqrom != seqAntes)
            destinos.insert(filrom + u'|' + seqrom);
        // SeparacaoParcial looks at the current row, so it is asked inside the walk. An item
        // without a DAV has no TT_IOR row to lock.
        if (SeparacaoParcial() && !Vazio(Texto(itens, "FILPED")))
            chavesIor << QStringList{Texto(itens, "FILPED"), Texto(itens, "TIPPED"), Texto(itens, "NUMPED"),
                                     Texto(itens, "NUMITE")};
    }
    if (!chavesItens.isEmpty()) {
        qr_UsoGeral->Close();
        qr_UsoGeral->SQL().SetText(u"SELECT FILVOL, SEQUEN, FLGEST, FILROM, SEQROM, CONTEM, QTDFAL, SIGNAT FROM TT_IVO"
                                   u" WHERE (FILVOL, SEQUEN) IN (VALUES "_s
                                   + ListaChaves(chavesItens) + u") ORDER BY FILVOL, SEQUEN FOR UPDATE"_s);
        qr_UsoGeral->Open();
        // Texts first, numbers from position 3 on: the loop below compares by that split and
        // expects six values, so a new column needs both adjusted.
        const char *colunas[] = {"FLGEST", "FILROM", "SEQROM", "CONTEM", "QTDFAL", "SIGNAT"};
        QHash<QString, QVariantList> lidos;
        for (qr_UsoGeral->First(); !qr_UsoGeral->Eof(); qr_UsoGeral->Next()) {
            QVariantList v;
            for (const char *c : colunas)
                v << qr_UsoGeral->FieldByName(QLatin1String(c)).Value();
            lidos.insert(Texto(qr_UsoGeral, "FILVOL") + u'|' + Texto(qr_UsoGeral, "SEQUEN"), v);
        }
        qr_UsoGeral->Close();
        for (itens->First(); !itens->Eof(); itens->Next()) {
            if (itens->RowUpdateStatus() != UpdateStatus::Modified)
                continue;
            const QString chave = itens->FieldByName(u"FILVOL"_s).OldValue().toString() + u'|'
                                  + itens->FieldByName(u"SEQUEN"_s).OldValue().toString();
            // An item deleted elsewhere yields an empty list and is reported as changed.
            const QVariantList banco = lidos.value(chave);
            bool igual = banco.size() == 6;
            for (int i = 0; igual && i < 6; ++i)
                igual = Iguais(banco.at(i), itens->FieldByName(QLatin1String(colunas[i])).OldValue(), i >= 3);
            if (!igual && !itensAlterados.contains(chave)) {
                itensAlterados.insert(chave);
                mensagens << u"O item "_s + DescricaoItem(itens)
                                 + u" foi alterado em outra estação depois que a tela foi carregada."_s;
            }
        }
    }
    if (!tocadas.isEmpty()) {
        // a load that receives an item is open, and a load an item leaves or changes in is as
        // the screen read it, until this save ends: a load closed at another station keeps
        // what it holds
        qr_UsoGeral->Close();
        // FOR SHARE lets two stations adding items to the same load pass here together, yet blocks
        // a station that wants to close or cancel it. Loads already locked for update above are
        // held by this same transaction and cause no wait.
        qr_UsoGeral->SQL().SetText(u"SELECT CODFIL, SEQUEN, FLGEST FROM TT_ROM WHERE (CODFIL, SEQUEN) IN (VALUES "_s
                                   + ListaChaves(tocadas) + u") ORDER BY CODFIL, SEQUEN FOR SHARE"_s);
        qr_UsoGeral->Open();
        QHash<QString, QString> situacoes;
        for (qr_UsoGeral->First(); !qr_UsoGeral->Eof(); qr_UsoGeral->Next())
            situacoes.insert(Texto(qr_UsoGeral, "CODFIL") + u'|' + Texto(qr_UsoGeral, "SEQUEN"), Texto(qr_UsoGeral, "FLGEST"));
        qr_UsoGeral->Close();
        for (const QStringList &t : std::as_const(tocadas)) {
            const QString chave = t.at(0) + u'|' + t.at(1);
            // Empty when the load no longer exists, which fails the test for a receiver, as empty
            // is not 'A'.
            const QString situacao = situacoes.value(chave);
            const bool recebe = destinos.contains(chave);
            // a load the grid does not list (no plate or driver) is only required open to
            // receive items
            const bool mudou = recebe ? situacao != u"A"_s
                                      : situacaoLida.contains(chave) && situacao != situacaoLida.value(chave);
            if (!mudou)
                continue;
            // A load the grid does not list has no code at hand and is named by its key, such as
            // 01/000123.
            const QString codigo = codigos.value(chave, t.at(0) + u'/' + t.at(1).trimmed());
            // A receiver found in 'A' has not changed, so this first message is for a load an item
            // leaves or changes in that was read in another state, say 'C', and is open now.
            cargaAlterada(chave, situacao == u"A"_s
                                     ? u"A carga "_s + codigo + u" foi alterada em outra estação depois que a tela foi carregada."_s
                                     : u"A carga "_s + codigo
                                           + u" foi fechada ou cancelada em outra estação depois que a tela foi carregada."_s);
        }
    }
    if (!chavesIor.isEmpty()) {
        // QTDITE and FLGEST stay at positions 0 and 1: the comparison treats position 1 as the
        // text and the rest as numbers.
        QStringList colunas = {u"QTDITE"_s, u"FLGEST"_s};
        for (const Montante &m : kMontantes)
            colunas << QLatin1String(m.campo);
        qr_UsoGeral->Close();
        QStringList condicoes;
        // The conditions are spelled out because the item number goes unquoted, while ListaChaves
        // quotes each part.
        for (const QStringList &c : chavesIor)
            condicoes << u"(CODFIL = "_s + QuotedStr(c.at(0)) + u" AND TIPPED = "_s + QuotedStr(c.at(1))
                             + u" AND NUMPED = "_s + QuotedStr(c.at(2)) + u" AND NUMITE = "_s
                             + QString::number(c.at(3).toInt()) + u")"_s;
        qr_UsoGeral->SQL().SetText(u"SELECT CODFIL, TIPPED, NUMPED, NUMITE, "_s + colunas.join(u", "_s)
                                   + u" FROM TT_IOR WHERE "_s + condicoes.join(u" OR "_s)
                                   + u" ORDER BY CODFIL, TIPPED, NUMPED, NUMITE FOR UPDATE"_s);
        qr_UsoGeral->Open();
        QHash<QString, QVariantList> lidos;
        for (qr_UsoGeral->First(); !qr_UsoGeral->Eof(); qr_UsoGeral->Next()) {
            QVariantList v;
            for (const QString &c : colunas)
                v << qr_UsoGeral->FieldByName(c).Value();
            lidos.insert(Texto(qr_UsoGeral, "CODFIL") + Texto(qr_UsoGeral, "TIPPED") + Texto(qr_UsoGeral, "NUMPED")
                             + u'|' + QString::number(qr_UsoGeral->FieldByName(u"NUMITE"_s).AsInteger()),
                         v);
        }
        qr_UsoGeral->Close();
        for (itens->First(); !itens->Eof(); itens->Next()) {
            // The same three conditions as when chavesIor was filled; if they drifted apart, an
            // item without a lock would look up a missing row and be reported as a conflict.
            if (itens->RowUpdateStatus() != UpdateStatus::Modified || !SeparacaoParcial()
                || Vazio(Texto(itens, "FILPED")))
                continue;
            const QVariantList banco = lidos.value(Texto(itens, "FILPED") + Texto(itens, "TIPPED") + Texto(itens, "NUMPED")
                                                   + u'|' + QString::number(itens->FieldByName(u"NUMITE"_s).AsInteger()));
            bool igual = banco.size() == colunas.size();
            for (int i = 0; igual && i < colunas.size(); ++i) {
                // FLGEST in the item row is the state of the delivery item; the DAV item's own
                // state is in IOR_FLGEST.
                const QString campo = i == 1 ? u"IOR_FLGEST"_s : colunas.at(i);
                // These are the values the shares are computed from. Had an amount changed
                // elsewhere, the reduction would take a share of the old amount from the new one.
                igual = Iguais(banco.at(i), itens->FieldByName(campo).Value(), i != 1);
            }
            const QString chave = itens->FieldByName(u"FILVOL"_s).OldValue().toString() + u'|'
                                  + itens->FieldByName(u"SEQUEN"_s).OldValue().toString();
            // An item already reported for its delivery row does not get a second sentence for its
            // DAV.
            if (!igual && !itensAlterados.contains(chave)) {
                itensAlterados.insert(chave);
                mensagens << u"O item "_s + DescricaoItem(itens)
                                 + u" do orçamento foi alterado em outra estação depois que a tela foi carregada."_s;
            }
        }
    }
    // The exception does not release the locks; they stay until the caller ends the transaction.
    if (!mensagens.isEmpty())
        throw EConflitoGravacao(mensagens, cargasAlteradas, itensAlterados);
}

void TdmLogisticaEntrega::ConfereCargasCanceladas()
{
    Query *cargas = qr_Cargas;
    SemFiltro todas(cargas);
    for (cargas->First(); !cargas->Eof(); cargas->Next()) {
        // Concerns the loads this save turns to 'C'. One already in 'C' when read, or without a
        // state as read, is passed over.
        if (Texto(cargas, "FLGEST") != u"C"_s || Texto(cargas, "OLD_FLGEST") == u"C"_s || Vazio(Texto(cargas, "OLD_FLGEST")))
            continue;
        const QString codfil = Texto(cargas, "CODFIL"), sequen = Texto(cargas, "SEQUEN");
        // Asks the database, not the cache, so items another station added are seen. Before
        // GravaItens, the items the user has just cancelled would still count as active. It stops
        // at the first such load, with the items already written, so the caller has to roll back
        // for nothing to stay.
        if (!ItensAtivosCarga(codfil, sequen).isEmpty())
            throw EConflitoGravacao({u"Para cancelar uma carga é necessário que todos os seus itens estejam cancelados!"
                                     u" A carga "_s + Texto(cargas, "CODIGO").trimmed()
                                     + u" recebeu itens em outra estação."_s},
                                    {codfil + u'|' + sequen}, {});
    }
}

// ---------------------------------------------------------------- partial separations

bool TdmLogisticaEntrega::SeparacaoParcial() const
{
    // With 10 to pick and 7 picked, an item in 'P' is divided; with 10 picked it is not. The
    // answer is for the current row, so the cursor must be on the item before the call.
    const Query *item = qr_Montagem;
    return Texto(item, "FLGEST") == u"P"_s && Numero(item, "QTDSEP") > Numero(item, "CONTEM")
           && Texto(item, "DIVISIVEL") == u"T"_s;
}

Query &TdmLogisticaEntrega::comando(const QString &nome, const QStringList &texto)
{
    // The text counts the first time a name is used; later calls with the same name get the
    // prepared query and their text is ignored. Whatever varies in a statement must therefore be
    // part of its name, as with "proximo_" and the column.
    Query *&q = comandos_[nome];
    if (!q) {
        q = new Query(conexao_, this, AccessLayer::SQLDirect);
        q->setObjectName(nome);
        q->SQL().Assign(texto);
    }
    // Leaves the query closed for new parameters. The caller gets the query itself and not its
    // place in the hash, so a reference stays good when later names are added.
    q->Close();
    return *q;
}

void TdmLogisticaEntrega::TravaEstoqueSeparacoes()
{
    Query *itens = qr_Montagem;
    SemFiltro todos(itens);
    // The keys travel as one JSON text, so the statements keep a fixed text whatever the number of
    // items, as comando requires.
    QJsonArray chaves;
    for (itens->First(); !itens->Eof(); itens->Next())
        if (SeparacaoParcial() && !Vazio(Texto(itens, "FILPED")))
            chaves.append(QJsonObject{{u"codfil"_s, Texto(itens, "FILPED")},
                                      {u"tipped"_s, Texto(itens, "TIPPED")},
                                      {u"numped"_s, Texto(itens, "NUMPED")},
                                      {u"numite"_s, itens->FieldByName(u"NUMITE"_s).AsInteger()}});
    // Items of sale notes without a DAV do not enter the list; when it is empty no lock is taken.
    if (chaves.isEmpty())
        return;
    // the reserving DAV items divided: only their reservations move
    const QString reservados =
        u"(SELECT IOR.* FROM JSONB_TO_RECORDSET(CAST(:ITENS AS JSONB)) AS J(CODFIL BPCHAR, TIPPED BPCHAR, NUMPED BPCHAR,"
        u" NUMITE INTEGER) JOIN TT_IOR IOR ON IOR.CODFIL = J.CODFIL AND IOR.TIPPED = J.TIPPED AND IOR.NUMPED = J.NUMPED"
        u" AND IOR.NUMITE = J.NUMITE WHERE IOR.FLGEST = 'R') I"_s;
    // DAVs, sales, balances, batches: the list order is the lock order. FOR NO KEY UPDATE stops
    // other writers but lets foreign key checks on these rows through. DISTINCT gives goods
    // present in two items one balance key, and the outer COALESCE turns the null that jsonb_agg
    // returns without rows into an empty array.
    const QStringList travas{
        u"SELECT 1 FROM TT_ORC ORC WHERE (ORC.CODFIL, ORC.TIPPED, ORC.NUMPED) IN (SELECT I.CODFIL, I.TIPPED, I.NUMPED"
        u" FROM "_s + reservados + u") ORDER BY ORC.CODFIL, ORC.TIPPED, ORC.NUMPED FOR NO KEY UPDATE OF ORC"_s,
        u"SELECT 1 FROM TT_VEN VEN WHERE (VEN.CODFIL, VEN.SEQUEN) IN (SELECT I.FILIVE, I.SEQIVE FROM "_s + reservados
            + u") ORDER BY VEN.CODFIL, VEN.SEQUEN FOR NO KEY UPDATE OF VEN"_s,
        u"SELECT trava_saldos(COALESCE((SELECT jsonb_agg(K) FROM (SELECT DISTINCT filial_estoque(I.FILRES, I.CODFIL)"
        u" AS CODFIL, I.FILMAT, I.CODMAT, I.CODCOR, I.CODTAM, COALESCE(I.CODMUL, 0) AS CODMUL FROM "_s + reservados
            + u") K), CAST('[]' AS JSONB)))"_s,
        u"SELECT 1 FROM TT_LOT LOT WHERE (LOT.CODFIL, LOT.SEQUEN) IN (SELECT I.FILLOT, I.SEQLOT FROM "_s + reservados
            + u") ORDER BY LOT.CODFIL, LOT.SEQUEN FOR NO KEY UPDATE OF LOT"_s};
    const QString texto = QString::fromUtf8(QJsonDocument(chaves).toJson(QJsonDocument::Compact));
    // The index in the name gives each statement its own prepared query.
    for (int i = 0; i < travas.size(); ++i) {
        Query &q = comando(u"trava_separacoes_%1"_s.arg(i), {travas.at(i)});
        q.ParamByName(u"ITENS"_s).SetAsString(texto);
        // Opening runs the SELECT and takes the locks; closing does not give them back, since row
        // locks last as long as the transaction.
        q.Open();
        q.Close();
    }
}

void TdmLogisticaEntrega::SeparaParcialmenteItemOrcamento()
{
    // Finds the new numbers, reduces the divided item, inserts the new one and marks it. The
    // cached row keeps its old amounts, so a second call for the same item without reading it
    // again would divide it twice.
    Query *item = qr_Montagem;
    const QString codfil = Texto(item, "FILPED"), tipped = Texto(item, "TIPPED"), numped = Texto(item, "NUMPED");
    const int numite = item->FieldByName(u"NUMITE"_s).AsInteger();
    const double qtdite = Numero(item, "QTDITE");
    // what was to pick and was not picked moves to a new item of the DAV
    const double diferenca = ArredondaDecimais(Numero(item, "QTDSEP") - Numero(item, "CONTEM"), 4);
    // Sets the three columns of the DAV; the item number is set apart, because the statements need
    // sometimes the old one and sometimes the new one.
    const auto chave = [&](Query &q) {
        q.ParamByName(u"CODFIL"_s).SetAsString(codfil);
        q.ParamByName(u"TIPPED"_s).SetAsString(tipped);
        q.ParamByName(u"NUMPED"_s).SetAsString(numped);
    };

    // the new numbers, each by its own query in this transaction
    const auto proximo = [&](const QString &coluna) {
        Query &q = comando(u"proximo_"_s + coluna,
                           {u"SELECT CAST(COALESCE(MAX("_s + coluna + u"), 0) + 1 AS INTEGER) AS NOVO"_s,
                            u"  FROM TT_IOR WHERE CODFIL = :CODFIL AND TIPPED = :TIPPED AND NUMPED = :NUMPED"_s});
        chave(q);
        q.Open();
        const int novo = q.FieldByName(u"NOVO"_s).AsInteger();
        q.Close();
        return novo;
    };
    // The query sees the rows inserted earlier in this transaction: with 4 as the highest number,
    // two items of the same DAV divided in one save get 5 and 6.
    const int novoItem = proximo(u"NUMITE"_s);
    const int novaOrdem = proximo(u"ORDITE"_s);

    // each amount's share of the difference, from the values read, written (as text with its
    // decimals) as the reduction of the divided item and given whole to the new one, so the
    // two add up to the amount
    QStringList reducoes, colunas = {u"CODFIL"_s, u"TIPPED"_s, u"NUMPED"_s, u"NUMITE"_s, u"ORDITE"_s, u"QTDITE"_s,
                                      u"QTDENT"_s, u"QTDPRE"_s, u"FLGEST"_s, u"FLGIVO"_s, u"ATU_EM"_s};
    // Matches colunas position by position; a column added to one list needs its value at the same
    // place in the other.
    QStringList valores = {u":CODFIL"_s, u":TIPPED"_s, u":NUMPED"_s, u"CAST(:NUMITE AS INTEGER)"_s,
                           u"CAST(:ORDITE AS INTEGER)"_s, u"CAST(:QTDITE AS NUMERIC)"_s, u"0"_s, u"0"_s,
                           u"CAST(:FLGEST AS CHAR(1))"_s, u"'A'"_s, u"AGORA()"_s};
    for (const Montante &m : kMontantes) {
        const QString campo = QLatin1String(m.campo);
        // The row's own value is reduced in SQL, so an amount that is null stays null.
        reducoes << campo + u" = "_s + campo + u" - CAST(:"_s + campo + u" AS NUMERIC)"_s;
        colunas << campo;
        valores << u"CAST(:"_s + campo + u" AS NUMERIC)"_s;
    }
    for (const char *c : kCopiadas) {
        colunas << QLatin1String(c);
        // The column name itself is the value: the insert selects from the divided row, which
        // supplies it.
        valores << QLatin1String(c);
    }
    // The row is addressed by ITEM and not NUMITE, because in the insert NUMITE is already the
    // number of the new item.
    const QString onde = u" WHERE CODFIL = :CODFIL AND TIPPED = :TIPPED AND NUMPED = :NUMPED"
                         u" AND NUMITE = CAST(:ITEM AS INTEGER)"_s;
    // With QTDITE 3, 3 to pick and 2 picked, the difference is 1: a VLRPGT of 100.00 gives a share
    // of 33.33, the old item keeps 66.67 and the two add up to 100.00. Both statements compute the
    // share alike, so the lost cent is not dropped. A quantity of 0 gives a share of 0 instead of
    // a division by zero.
    const auto partes = [&](Query &q, bool reducao) {
        for (const Montante &m : kMontantes) {
            const QVariant lido = item->FieldByName(QLatin1String(m.campo)).Value();
            const double parte = Nulo(lido) || qtdite == 0
                                     ? 0
                                     : ArredondaDecimais(lido.toDouble() / qtdite * diferenca, m.decimais);
            Param &p = q.ParamByName(QLatin1String(m.campo));
            // A null amount is bound as null for the new item, so it stays null there too; for the
            // reduction a zero is enough.
            if (Nulo(lido) && !reducao)
                p.SetValue(QVariant(QMetaType(QMetaType::QString)));
            else
                p.SetAsString(NumeroSQL(parte, m.decimais));
        }
    };

    Query &reduz = comando(u"reduz_item"_s, {u"UPDATE TT_IOR SET "_s + reducoes.join(u", "_s)
                                                 + u", QTDITE = QTDITE - CAST(:QTDITE AS NUMERIC)"_s + onde});
    chave(reduz);
    reduz.ParamByName(u"ITEM"_s).SetAsInteger(numite);
    // The quantity falls by the same difference the new item receives: 3 becomes 2 and the new
    // item gets 1.
    reduz.ParamByName(u"QTDITE"_s).SetAsString(NumeroSQL(diferenca, 4));
    partes(reduz, true);
    reduz.ExecSQL();

    // Reads the row after the reduction, which is why quantity and amounts come from parameters:
    // taken from the row, they would be what is left and not the share.
    Query &insere = comando(u"insere_item"_s, {u"INSERT INTO TT_IOR ("_s + colunas.join(u", "_s) + u")"_s,
                                               u"SELECT "_s + valores.join(u", "_s), u"  FROM TT_IOR"_s + onde});
    chave(insere);
    insere.ParamByName(u"ITEM"_s).SetAsInteger(numite);
    insere.ParamByName(u"NUMITE"_s).SetAsInteger(novoItem);
    insere.ParamByName(u"ORDITE"_s).SetAsInteger(novaOrdem);
    insere.ParamByName(u"QTDITE"_s).SetAsString(NumeroSQL(diferenca, 4));
    insere.ParamByName(u"FLGEST"_s).SetAsString(Texto(item, "IOR_FLGEST"));
    partes(insere, false);
    insere.ExecSQL();

    // The insert wrote FLGIVO 'A'; this update turns it to 'P'. ITEM is now the new number, so the
    // divided item is not touched.
    Query &marca = comando(u"marca_item"_s, {u"UPDATE TT_IOR SET FLGIVO = 'P'"_s + onde});
    chave(marca);
    marca.ParamByName(u"ITEM"_s).SetAsInteger(novoItem);
    marca.ExecSQL();
}

void TdmLogisticaEntrega::InsereRestoNota()
{
    // The new row shares the branch and sale item with the current one. Its SEQUEN is not among
    // the columns, so the key is not chosen here, and the item is not added to qr_Montagem.
    Query *item = qr_Montagem;
    Query &q = comando(u"resto_nota"_s,
                       {u"INSERT INTO TT_IVO (FILVOL, FILIVE, SEQIVE, NUMIVE, FLGEST, FILROM, SEQROM, CONTEM, SIGNAT, QTDFAL)"_s,
                        u"VALUES (:FILVOL, :FILIVE, :SEQIVE, CAST(:NUMIVE AS INTEGER), 'A', NULL, NULL, NULL, 0, 0)"_s});
    q.ParamByName(u"FILVOL"_s).SetAsString(Texto(item, "FILVOL"));
    q.ParamByName(u"FILIVE"_s).SetAsString(Texto(item, "FILIVE"));
    q.ParamByName(u"SEQIVE"_s).SetAsString(Texto(item, "SEQIVE"));
    q.ParamByName(u"NUMIVE"_s).SetAsInteger(item->FieldByName(u"NUMIVE"_s).AsInteger());
    q.ExecSQL();
}

// ---------------------------------------------------------------- cached changes

void TdmLogisticaEntrega::GravaCargas()
{
    // The guard has to outlive ApplyUpdates, so it is a named local and not a temporary.
    SemFiltro todas(qr_Cargas);
    db_LogEnt().ApplyUpdates({qr_Cargas});
}

void TdmLogisticaEntrega::GravaItens()
{
    // Runs before ConfereCargasCanceladas, which reads the state of the items from the database.
    SemFiltro todos(qr_Montagem);
    db_LogEnt().ApplyUpdates({qr_Montagem});
}
