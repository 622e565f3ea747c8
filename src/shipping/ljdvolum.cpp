/*
 * Packs the items of a note, an order or a restock order into numbered volumes, one unit at a time
 * and in memory until the confirmation. AbreDocumento loads the lines and keeps a snapshot of the
 * delivery rows. IniciaVolume has to give a volume its number before Empacota can move units from
 * the document set to the volume set; Retira moves them back. SEQTAB ties lines to volumes in
 * memory, SEQVOL in the database. GravaMontagem checks the snapshot against the locked rows and
 * writes both sets in one transaction, while DesfazMontagem works straight on the tables.
 */
#include "shipping/ljdvolum.h"

#include "foundation/ljufnger_codigos.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_usuarios.h"
#include "foundation/ljuupsql.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/unitofwork.h"
#include "shell/ljfabricaformularios.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <vector>

using namespace Qt::StringLiterals;

// Set by the factory in RegistraObjetosVolume and cleared by the destructor, so it is null before
// the first module is made and after that one is destroyed.
TdmVolume *dmVolume = nullptr;

namespace {

// ---------------------------------------------------------------- statements

const QString kSqlNota = uR"(SELECT SEQUEN
  FROM TT_VEN
 WHERE CODFIL = :CODFIL
   AND CODSER = :CODSER
   AND NUMECF = :NUMECF
   AND NUMNOT = :NUMNOT)"_s;

// SEQTAB is no column of the table: the constant gives the set a field for the volume number used
// in memory. IniciaVolume fills it, and the insert statement leaves it out.
const QString kSqlVolume = uR"(SELECT VOL.*, 0 as SEQTAB
  FROM TT_VOL VOL
 WHERE VOL.SEQUEN = :SEQUEN
   AND VOL.FILVOL = :FILVOL)"_s;

const QString kSqlNomeUsu = uR"(SELECT NOMUSU, FILUSU, CODUSU FROM TT_USU WHERE CODEXT = :CODEXT)"_s;

// The supervisor: code and legacy digests, or code and MD5 text. The code and the digests are
// bound; a digest that could not be computed is bound empty (NULL), which matches no row.
const QString kSqlSupervisor = uR"(SELECT FILUSU,CODUSU,PERMISSOESUSUARIO(FILUSU,CODUSU) AS PERMIS
FROM TT_USU
WHERE upper(LTRIM(RTRIM(CODEXT))) = :CODEXT
AND upper(LTRIM(RTRIM(SENHA1))) = :SENHA1
AND upper(LTRIM(RTRIM(SENHA2))) = :SENHA2
UNION ALL
SELECT FILUSU,CODUSU,PERMISSOESUSUARIO(FILUSU,CODUSU) AS PERMIS
FROM TT_USU
WHERE upper(LTRIM(RTRIM(CODEXT))) = :CODEXT
AND upper(LTRIM(RTRIM(CSENHA))) = :CSENHA)"_s;

// FILUSU and CODUSU are the supervisor's; they stay unset from IniciaVolume until GravaMontagem
// fills them in.
const QStringList kInsertVolume = {
    u"INSERT INTO TT_VOL (FILVOL, SEQUEN, DATVOL, FILUSU, CODUSU)"_s,
    u"VALUES (:FILVOL, :SEQUEN, :DATVOL, :FILUSU, :CODUSU)"_s,
};

// The OLD_ parameters find the row by its key. FILVOL is not among the updated columns, so a
// delivery item keeps its branch and number whatever volume it goes to.
const QStringList kModifyItemVolume = {
    u"UPDATE TT_IVO SET SEQVOL = :SEQVOL, CONTEM = :CONTEM, FILUSU = :FILUSU, CODUSU = :CODUSU"_s,
    u" WHERE FILVOL = :OLD_FILVOL AND SEQUEN = :OLD_SEQUEN"_s,
};
// The database gives the new row its SEQUEN.
const QStringList kInsertItemVolume = {
    u"INSERT INTO TT_IVO (FILVOL, SEQVOL, FILPED, TIPPED, NUMPED, NUMITE, FILIVE, SEQIVE, NUMIVE,"_s,
    u"                    CONTEM, FILUSU, CODUSU, FLGEST, FILIPE, NUMIPE, ITEIPE)"_s,
    u"VALUES (:FILVOL, :SEQVOL, :FILPED, :TIPPED, :NUMPED, :NUMITE, :FILIVE, :SEQIVE, :NUMIVE,"_s,
    u"        :CONTEM, :FILUSU, :CODUSU, :FLGEST, :FILIPE, :NUMIPE, :ITEIPE)"_s,
};
const QStringList kDeleteItemVolume = {
    u"DELETE FROM TT_IVO WHERE FILVOL = :OLD_FILVOL AND SEQUEN = :OLD_SEQUEN"_s,
};

// The grids' product text: the description, then the extra description (ESPMAT) in parentheses
// when it says something else, then the division and subdivision items on lines of their own
// for a product with a grade; each word capitalised.
const QString kProduto = uR"(INITCAP(COALESCE(IPR.DESMAT,'') || ' ' ||
               CASE WHEN COALESCE(TRIM(IPR.ESPMAT),'') <> '' AND IPR.ESPMAT <> COALESCE(IPR.DESMAT,'')
                    THEN '(' || IPR.ESPMAT || ')' ELSE ' ' END ||
               CASE WHEN COALESCE(IPR.CODDIV,0) <> 0
                    THEN CHR(10) || COALESCE(IPR.NOMDIV,'') || ': ' || RTRIM(COALESCE(IPR.ITEDIV,'')) ||
                         CHR(10) || COALESCE(IPR.NOMSUB,'') || ': ' || COALESCE(IPR.ITESUB,'')
                    ELSE ' ' END) AS PRODUTO)"_s;

// The pieces of SQL that differ between the kinds of document; SqlLinhas puts them together, and
// CondicaoDocumento reuses the condition alone.
struct FormaDocumento {
    QString alias;       // of the document items
    QString tabela;      // the document items
    QString juncao;      // delivery item to document item
    QString item;        // the document item number
    QString condicao;    // the document key, bound
};

// The parameter names in each condition must match those BindChave sets for the same kind. A note
// leaves the switch and takes the return at the end.
FormaDocumento Forma(TipoDocumentoVolume tipo)
{
    switch (tipo) {
    case TipoDocumentoVolume::Pedido:
        return {u"IOR"_s, u"TT_IOR IOR"_s,
                u"IVO.FILPED = IOR.CODFIL AND IVO.NUMPED = IOR.NUMPED AND IVO.TIPPED = IOR.TIPPED AND IVO.NUMITE = IOR.NUMITE"_s,
                u"IVO.NUMITE"_s,
                u"IVO.FILPED = :FILPED AND IVO.TIPPED = :TIPPED AND IVO.NUMPED = :NUMPED"_s};
    case TipoDocumentoVolume::Reposicao:
        return {u"IPE"_s, u"TT_IPE IPE"_s,
                u"IVO.FILIPE = IPE.CODFIL AND IVO.NUMIPE = IPE.NUMPED AND IVO.ITEIPE = IPE.NUMITE"_s,
                u"IVO.ITEIPE"_s,
                u"IVO.FILIPE = :FILIPE AND IVO.NUMIPE = :NUMIPE"_s};
    case TipoDocumentoVolume::Nota:
        break;
    }
    return {u"IVE"_s, u"TT_IVE IVE"_s,
            u"IVO.FILIVE = IVE.CODFIL AND IVO.SEQIVE = IVE.SEQUEN AND IVO.NUMIVE = IVE.NUMITE"_s,
            u"IVO.NUMIVE"_s,
            u"IVO.FILIVE = :FILIVE AND IVO.SEQIVE = :SEQIVE"_s};
}

// Builds the two line statements from one text. With volume true, each row starts with QTDADE 0,
// SEQTAB 0 and BooOriginal 'T', which exist in memory only; otherwise the row brings the load
// (SEQCAR) of its volume. The condition tests IVO columns, so despite the outer join a document
// item without a delivery row does not come back.
QString SqlLinhas(TipoDocumentoVolume tipo, bool volume)
{
    const FormaDocumento f = Forma(tipo);
    const QString &a = f.alias;
    QString sql = u"SELECT /*+ INDEX(IVO,PK_IVO) */\n"
                  "       IPR.REFPRO, IPR.DESMAT, IPR.ESPMAT, IPR.CODDIV, IPR.CODSUB, IPR.NOMDIV, IPR.ITEDIV,\n"
                  "       IPR.NOMSUB, IPR.ITESUB, IPR.NOMIMG,\n       "_s
                  + kProduto + u",\n       IVO.*,"_s;
    if (volume)
        sql += u"\n       0.00 as QTDADE, 0.00 as SEQTAB, TO_CHAR('T') as BooOriginal,"_s;
    else
        sql += u" VOL.SEQCAR,"_s;
    sql += u"\n       "_s + f.item + u" AS ITEM\n  FROM TV_IPR IPR\n INNER JOIN "_s + f.tabela + u" ON "_s + a
           + u".FILMAT = IPR.FILMAT AND "_s + a + u".CODMAT = IPR.CODMAT AND "_s + a + u".CODCOR = IPR.CODCOR AND "_s
           + a + u".CODTAM = IPR.CODTAM\n  LEFT OUTER JOIN TT_IVO IVO ON "_s + f.juncao + u"\n"_s;
    if (!volume)
        sql += u"  LEFT OUTER JOIN TT_VOL VOL ON IVO.FILVOL = VOL.FILVOL AND IVO.SEQVOL = VOL.SEQUEN\n"_s;
    sql += u" WHERE "_s + f.condicao;
    if (!volume)
        sql += u"\n ORDER BY VOL.SEQUEN, VOL.SEQCAR"_s;
    return sql;
}

// Serves every statement that uses a condition from Forma. For a note, chave.numero holds the
// value compared with SEQIVE; chave.tipoPedido counts only for an order.
void BindChave(Query &q, const ChaveDocumentoVolume &chave)
{
    switch (chave.tipo) {
    case TipoDocumentoVolume::Pedido:
        q.ParamByName(u"FILPED"_s).SetAsString(chave.filial);
        q.ParamByName(u"TIPPED"_s).SetAsString(chave.tipoPedido);
        q.ParamByName(u"NUMPED"_s).SetAsString(chave.numero);
        break;
    case TipoDocumentoVolume::Reposicao:
        q.ParamByName(u"FILIPE"_s).SetAsString(chave.filial);
        q.ParamByName(u"NUMIPE"_s).SetAsString(chave.numero);
        break;
    case TipoDocumentoVolume::Nota:
        q.ParamByName(u"FILIVE"_s).SetAsString(chave.filial);
        q.ParamByName(u"SEQIVE"_s).SetAsString(chave.numero);
        break;
    }
}

// A quantity as compared: rounded to 4 decimals; empty for NULL.
QString Quantidade(const Field &f)
{
    // The fixed text makes equality exact: 2.5 gives "2.5000" however it was computed, and NULL
    // stays apart from zero, which gives "0.0000".
    return f.IsNull() ? QString() : QString::number(ArredondaDecimais(f.AsFloat(), 4), 'f', 4);
}

bool Zero(const Field &f)
{
    // NULL counts as zero here, unlike in Quantidade, and so does a residue such as 0.00004.
    return f.IsNull() || ArredondaDecimais(f.AsFloat(), 4) == 0;
}

// Runs the work with the query's filter switched off, then puts the filter back as it was.
template <typename Trabalho>
auto SemFiltro(Query &q, Trabalho trabalho)
{
    // The restoring is done by a destructor, so it also happens when the work throws or returns
    // early; an edit left open is cancelled first. Only the switch is restored: the cursor stays
    // where the work left it.
    const bool filtrado = q.Filtered();
    q.SetFiltered(false);
    struct Volta {
        Query &q;
        bool filtrado;
        ~Volta()
        {
            if (q.Editing())
                q.Cancel();
            q.SetFiltered(filtrado);
        }
    } volta{q, filtrado};
    return trabalho();
}

const QString kNaoConsta = u"Produto não consta na NF/Pedido!"_s;

// The statements are built once per kind of document (indexed by the kind's value).
QString SqlLinhasDocumento(TipoDocumentoVolume tipo)
{
    static const QString sql[] = {SqlLinhas(TipoDocumentoVolume::Nota, false),
                                  SqlLinhas(TipoDocumentoVolume::Pedido, false),
                                  SqlLinhas(TipoDocumentoVolume::Reposicao, false)};
    // The kind is cast to the index, so the entries above must stand in the order of the enum's
    // values.
    return sql[int(tipo)];
}

QString SqlLinhasVolume(TipoDocumentoVolume tipo)
{
    static const QString sql[] = {SqlLinhas(TipoDocumentoVolume::Nota, true),
                                  SqlLinhas(TipoDocumentoVolume::Pedido, true),
                                  SqlLinhas(TipoDocumentoVolume::Reposicao, true)};
    return sql[int(tipo)];
}

} // namespace

// Works on the document set and on the volume set alike, since both statements select these
// columns. It reads the row under the cursor.
ProdutoVolume ProdutoDaLinha(const Query &q)
{
    return {q.FieldByName(u"DESMAT"_s).AsString(), q.FieldByName(u"ESPMAT"_s).AsString(),
            q.FieldByName(u"ITEDIV"_s).AsString(), q.FieldByName(u"ITESUB"_s).AsString(),
            q.FieldByName(u"NOMIMG"_s).AsString()};
}

// ---------------------------------------------------------------- data module

TdmVolume::TdmVolume(QObject *parent) : TdmVolume(SharedDatabase(), parent) {}

// The queries and update objects are children of the module. The line sets start with the note's
// statements only as a first text; AbreDocumento replaces it for the kind it opens. qr_NullSeqVol
// gets its text in DesfazMontagem.
TdmVolume::TdmVolume(Connection &connection, QObject *parent) : QObject(parent), conexao_(&connection)
{
    setObjectName(u"dmVolume"_s);
    auto make = [&](const QString &name, const QString &sql) {
        auto *q = new Query(&connection, this);
        q->setObjectName(name);
        q->SQL().SetText(sql);
        return q;
    };
    qr_Nota = make(u"qr_Nota"_s, kSqlNota);
    qr_ItemPedido = make(u"qr_ItemPedido"_s, SqlLinhasDocumento(TipoDocumentoVolume::Nota));
    qr_ItemVolume = make(u"qr_ItemVolume"_s, SqlLinhasVolume(TipoDocumentoVolume::Nota));
    qr_Volume = make(u"qr_Volume"_s, kSqlVolume);
    qr_NomeUsu = make(u"qr_NomeUsu"_s, kSqlNomeUsu);
    qr_NullSeqVol = make(u"qr_NullSeqVol"_s, QString());

    UpdateVolume = new TLOJARAUpdateSQL(this);
    UpdateVolume->setObjectName(u"UpdateVolume"_s);
    UpdateVolume->SetInsertSQL(kInsertVolume);
    UpdateItemVolume = new TLOJARAUpdateSQL(this);
    UpdateItemVolume->setObjectName(u"UpdateItemVolume"_s);
    UpdateItemVolume->SetModifySQL(kModifyItemVolume);
    UpdateItemVolume->SetInsertSQL(kInsertItemVolume);
    UpdateItemVolume->SetDeleteSQL(kDeleteItemVolume);

    // Quantities without the decimals they do not have.
    const auto formata = [](const char *campo) {
        // The lambda keeps the bare pointer, which is valid because the callers pass string
        // literals. A result without the field is left alone.
        return [campo](Query &q) {
            if (Field *f = q.FindField(QString::fromLatin1(campo)))
                f->SetDisplayFormat(u"#,##0.####"_s);
        };
    };
    qr_ItemPedido->AfterOpen = formata("CONTEM");
    qr_ItemVolume->AfterOpen = formata("QTDADE");
    // The document lines change only in memory; the others are written at the confirmation.
    qr_ItemPedido->SetCachedUpdates(true);
    // In this set CONTEM counts down the units still to pack, so a finished line drops out of
    // view. The filter is only switched on in AbreDocumento.
    qr_ItemPedido->SetFilter(u"CONTEM > 0"_s);
    qr_ItemVolume->SetCachedUpdates(true);
    qr_ItemVolume->SetUpdateObject(UpdateItemVolume);
    qr_Volume->SetCachedUpdates(true);
    qr_Volume->SetUpdateObject(UpdateVolume);
}

TdmVolume::~TdmVolume()
{
    // the datasets let go of their update objects before either is destroyed
    qr_ItemVolume->SetUpdateObject(nullptr);
    qr_Volume->SetUpdateObject(nullptr);
    // Another instance may be the registered one; its pointer must survive the end of this one.
    if (dmVolume == this)
        dmVolume = nullptr;
}

QString TdmVolume::ChaveLinha(const QString &filvol, const QString &sequen)
{
    // The separator keeps keys apart that would otherwise run together: "1" with "23" gives
    // "1|23", and "12" with "3" gives "12|3".
    return filvol + u'|' + sequen;
}

QString TdmVolume::SequenciaNota(const QString &filial, const QString &serie, const QString &ecf,
                                 const QString &numero)
{
    qr_Nota->Close();
    qr_Nota->ParamByName(u"CODFIL"_s).SetAsString(filial);
    qr_Nota->ParamByName(u"CODSER"_s).SetAsString(serie);
    qr_Nota->ParamByName(u"NUMECF"_s).SetAsString(ecf);
    qr_Nota->ParamByName(u"NUMNOT"_s).SetAsString(numero);
    qr_Nota->Open();
    // The text is copied before the query is closed; an empty result tells the caller that no note
    // matched.
    const QString sequen = qr_Nota->IsEmpty() ? QString() : qr_Nota->FieldByName(u"SEQUEN"_s).AsString();
    qr_Nota->Close();
    return sequen;
}

void TdmVolume::AbreDocumento(const ChaveDocumentoVolume &chave)
{
    // Kept for LeituraAtual, which reads the same document again at the confirmation.
    documento_ = chave;
    lidas_.clear();

    qr_ItemPedido->Close();
    qr_ItemPedido->SQL().SetText(SqlLinhasDocumento(chave.tipo));
    BindChave(*qr_ItemPedido, chave);
    qr_ItemPedido->Open();
    qr_ItemPedido->SetFiltered(true);

    // The volume lines of the same document, or of nothing when no document line came back.
    ChaveDocumentoVolume linhas = chave;
    if (qr_ItemPedido->IsEmpty())
        linhas = ChaveDocumentoVolume{chave.tipo, QString(), QString(), QString()};
    qr_ItemVolume->Close();
    qr_ItemVolume->SQL().SetText(SqlLinhasVolume(chave.tipo));
    BindChave(*qr_ItemVolume, linhas);
    qr_ItemVolume->Open();
    // The snapshot must cover all rows. A filter left over from FiltraVolume, such as SEQTAB = 2,
    // would hide the fresh rows, which all have SEQTAB 0, and GravaMontagem would then take the
    // document as changed elsewhere.
    qr_ItemVolume->SetFiltered(false);
    for (qr_ItemVolume->First(); !qr_ItemVolume->Eof(); qr_ItemVolume->Next())
        GuardaLida(lidas_, *qr_ItemVolume);
    qr_ItemVolume->First();

    // Opened with an empty key to get the fields without the volumes of an earlier document;
    // IniciaVolume then appends to it.
    qr_Volume->Close();
    qr_Volume->ParamByName(u"SEQUEN"_s).SetAsString(QString());
    qr_Volume->ParamByName(u"FILVOL"_s).SetAsString(QString());
    qr_Volume->Open();
}

void TdmVolume::FechaDocumento()
{
    // Going through AbreDocumento with a blank key resets the snapshot and the remembered document
    // too, and leaves the sets open for the grids. The kind is kept, so the statements do not
    // change shape.
    AbreDocumento(ChaveDocumentoVolume{documento_.tipo, QString(), QString(), QString()});
}

// ---------------------------------------------------------------- volumes

void TdmVolume::FiltraVolume(int volume)
{
    // Volume 3 gives "SEQTAB = 3", so lines in no volume (SEQTAB 0) stay hidden.
    qr_ItemVolume->SetFilter(u"SEQTAB = %1"_s.arg(volume));
    qr_ItemVolume->SetFiltered(true);
}

void TdmVolume::FiltraRefazer()
{
    // Shows the packed lines of all volumes together; the lines from the database that nothing was
    // packed into have QTDADE 0 and drop out.
    qr_ItemVolume->SetFilter(u"QTDADE <> 0"_s);
    qr_ItemVolume->SetFiltered(true);
}

// Const, yet it moves the cursor of qr_Volume. Empacota relies on that: after a hit it reads the
// volume's FILVOL and SEQUEN from the current row.
bool TdmVolume::LocalizaVolume(int volume) const
{
    return qr_Volume->Active() && qr_Volume->Locate(u"SEQTAB"_s, volume);
}

bool TdmVolume::VolumeIniciado(int volume) const { return LocalizaVolume(volume); }

// May be called again for the same volume: a volume already started keeps its number and the call
// succeeds.
bool TdmVolume::IniciaVolume(int volume, const QString &filial, const QDate &dia)
{
    if (LocalizaVolume(volume))
        return true;
    // The row is appended first because the number generator is handed the set together with the
    // names of its key fields.
    qr_Volume->Append();
    const double codigo = GeraProximoCodigo(false, u"VOL"_s, u"Volume"_s, *qr_Volume, u"FILVOL"_s, u"SEQUEN"_s,
                                            filial, 10, true);
    // A code below 1 means that no number was obtained. The pending row is dropped, so that no
    // volume without a number can be found later.
    if (codigo < 1) {
        qr_Volume->Cancel();
        return false;
    }
    qr_Volume->FieldByName(u"DATVOL"_s).SetAsDateTime(QDateTime(dia, QTime(0, 0)));
    qr_Volume->FieldByName(u"SEQTAB"_s).SetAsInteger(volume);
    qr_Volume->Post();
    return true;
}

// Looks past the current filter, which may be showing another volume. It moves the cursor of the
// line set but leaves qr_Volume where it is, and GravaMontagem counts on that.
bool TdmVolume::VolumeTemLinhas(int volume)
{
    return SemFiltro(*qr_ItemVolume, [&] { return qr_ItemVolume->Locate(u"SEQTAB"_s, volume); });
}

// ---------------------------------------------------------------- packing

void TdmVolume::CopiaLinhaDocumento(Query &destino) const
{
    // The destination must already be in insert or edit state. Left out on purpose are the fields
    // that belong to the packing: Empacota sets QTDADE, FILVOL, SEQVOL, SEQTAB and BooOriginal,
    // the confirmation sets CONTEM, and the database gives SEQUEN.
    static const char *const campos[] = {
        "REFPRO", "DESMAT", "ESPMAT", "CODDIV", "CODSUB", "NOMDIV", "ITEDIV", "NOMSUB", "ITESUB", "NOMIMG",
        "PRODUTO", "FILPED", "TIPPED", "NUMPED", "NUMITE", "FILIVE", "SEQIVE", "NUMIVE", "FILIPE", "NUMIPE",
        "ITEIPE", "FLGEST", "ITEM"};
    for (const char *campo : campos) {
        const QString nome = QString::fromLatin1(campo);
        destino.FieldByName(nome).SetValue(qr_ItemPedido->FieldByName(nome).Value());
    }
}

// Packs one unit of the reference. Each refusal comes before the first change, so a refused call
// leaves both sets as they were; an empty result means success.
RecusaVolume TdmVolume::Empacota(const QString &referencia, int volume, ProdutoVolume &produto)
{
    Query &doc = *qr_ItemPedido;
    if (!doc.Locate(u"REFPRO"_s, referencia, {true, false}))
        return {kNaoConsta, {}};
    if (doc.FieldByName(u"CONTEM"_s).AsFloat() <= 0)
        return {u"Este produto já foi encaixotado!"_s, {}};
    if (!LocalizaVolume(volume))
        return {u"O Volume %1 não tem número!"_s.arg(volume), {}};
    const QString filvol = qr_Volume->FieldByName(u"FILVOL"_s).AsString();
    const QString seqvol = qr_Volume->FieldByName(u"SEQUEN"_s).AsString();
    const QString refpro = doc.FieldByName(u"REFPRO"_s).AsString();
    const QVariant item = doc.FieldByName(u"ITEM"_s).Value();
    produto = ProdutoDaLinha(doc);

    Query &vol = *qr_ItemVolume;
    // Take an item of 3 units. The first, into volume 1, claims the database line (SEQTAB 0
    // becomes 1, QTDADE 1). The second, into volume 1, raises it to 2. The third, into volume 2,
    // finds no line with SEQTAB 2 or 0 and adds one with QTDADE 1. The volume's own line is tried
    // first, or an item could end up with two lines in one volume.
    SemFiltro(vol, [&] {
        // the item's line in this volume; else its line read from the database, in no volume
        if (vol.Locate(u"REFPRO;ITEM;SEQTAB"_s, {refpro, item, volume})
            || vol.Locate(u"REFPRO;ITEM;SEQTAB"_s, {refpro, item, 0})) {
            vol.Edit();
            vol.FieldByName(u"QTDADE"_s).SetAsFloat(vol.FieldByName(u"QTDADE"_s).AsFloat() + 1);
        } else {
            vol.Append();
            CopiaLinhaDocumento(vol);
            vol.FieldByName(u"QTDADE"_s).SetAsFloat(1);
            // Set on added lines only; on a database line FILVOL is part of the key that finds its
            // row.
            vol.FieldByName(u"FILVOL"_s).SetAsString(filvol);
            // Marks the line as added here, so Retira may delete it outright when it runs empty.
            vol.FieldByName(u"BooOriginal"_s).SetAsString(u"F"_s);
        }
        vol.FieldByName(u"SEQVOL"_s).SetAsString(seqvol);
        vol.FieldByName(u"SEQTAB"_s).SetAsInteger(volume);
        vol.Post();
    });

    // The cursor of the document set is still on the line found at the start, because the work
    // above moved only the volume set.
    doc.Edit();
    doc.FieldByName(u"CONTEM"_s).SetAsFloat(doc.FieldByName(u"CONTEM"_s).AsFloat() - 1);
    doc.Post();
    return {};
}

// The reverse of Empacota: takes one unit out of the volume and gives it back to the document
// line. When the reference is not in that volume, the refusal says where it is.
RecusaVolume TdmVolume::Retira(const QString &referencia, int volume, ProdutoVolume &produto)
{
    Query &vol = *qr_ItemVolume;
    Query &doc = *qr_ItemPedido;
    return SemFiltro(vol, [&]() -> RecusaVolume {
        if (!vol.Locate(u"REFPRO;SEQTAB"_s, {referencia, volume}, {true, false})) {
            // where the reference is: in another volume, in none, or not in the document
            int outro = 0;
            bool semVolume = false;
            // A line in another volume ends the search at once and outranks an unpacked one: with
            // one line in volume 2 and one in no volume, the message names volume 2.
            for (vol.First(); !vol.Eof(); vol.Next()) {
                if (vol.FieldByName(u"REFPRO"_s).AsString().compare(referencia, Qt::CaseInsensitive) != 0)
                    continue;
                const int tab = vol.FieldByName(u"SEQTAB"_s).AsInteger();
                if (tab != 0) {
                    outro = tab;
                    break;
                }
                semVolume = true;
            }
            if (outro != 0)
                return {u"Este produto pertence ao volume "_s + QString::number(outro), {}};
            if (semVolume)
                return {u"Produto não foi encaixotado!"_s, {}};
            return {kNaoConsta, {}};
        }
        // Read now, because the line may be deleted further down.
        produto = ProdutoDaLinha(vol);
        const QString refpro = vol.FieldByName(u"REFPRO"_s).AsString();
        const QVariant item = vol.FieldByName(u"ITEM"_s).Value();
        // A fully packed document line has CONTEM 0 and is hidden by the set's filter, so the
        // filter has to be off to find it.
        SemFiltro(doc, [&] {
            if (doc.Locate(u"REFPRO;ITEM"_s, {refpro, item})) {
                doc.Edit();
                doc.FieldByName(u"CONTEM"_s).SetAsFloat(doc.FieldByName(u"CONTEM"_s).AsFloat() + 1);
                doc.Post();
            }
        });
        const double resta = vol.FieldByName(u"QTDADE"_s).AsFloat() - 1;
        // With 2 units the line just drops to 1. With 1 unit an added line is deleted, while a
        // database line stays with QTDADE 0 and no volume: deleting it would queue a DELETE of its
        // row, though the item may still be packed again.
        if (ArredondaDecimais(resta, 4) <= 0 && vol.FieldByName(u"BooOriginal"_s).AsString() != u"T"_s) {
            vol.Delete();
        } else {
            vol.Edit();
            vol.FieldByName(u"QTDADE"_s).SetAsFloat(resta);
            if (ArredondaDecimais(resta, 4) <= 0) {
                vol.FieldByName(u"SEQTAB"_s).SetAsInteger(0);
                vol.FieldByName(u"SEQVOL"_s).Clear();
            }
            vol.Post();
        }
        return {};
    });
}

// ---------------------------------------------------------------- supervisor

bool TdmVolume::LocalizaUsuario(const QString &codigo, QString &nome, QString &filusu, QString &codusu)
{
    qr_NomeUsu->Close();
    qr_NomeUsu->ParamByName(u"CODEXT"_s).SetAsString(codigo);
    qr_NomeUsu->Open();
    const bool achou = !qr_NomeUsu->IsEmpty();
    // The outputs are written only on a hit; after a miss they keep what the caller put in them.
    if (achou) {
        nome = qr_NomeUsu->FieldByName(u"NOMUSU"_s).AsString();
        filusu = qr_NomeUsu->FieldByName(u"FILUSU"_s).AsString();
        codusu = qr_NomeUsu->FieldByName(u"CODUSU"_s).AsString();
    }
    qr_NomeUsu->Close();
    return achou;
}

// filusu and codusu are the internal keys of the user being checked, as LocalizaUsuario returns
// them; they go into the digests with the password, so they must belong to the same user as
// codigo.
RecusaVolume TdmVolume::ConfereSupervisor(const QString &codigo, const QString &filusu, const QString &codusu,
                                          const QString &senha, int permissao, QString &filSup, QString &codSup)
{
    if (codigo.isEmpty())
        return {u"Informe o usuário!"_s, {}};
    if (senha.isEmpty())
        return {u"Informe a senha!"_s, {}};
    const DigestosSenha digestos = CalculaDigestosSenha(filusu, codusu, senha);
    Query q(conexao_);
    q.SQL().SetText(kSqlSupervisor);
    // The statement raises the column to upper case, so the bound side has to be raised as well,
    // here and for the digests.
    q.ParamByName(u"CODEXT"_s).SetAsString(codigo.toUpper());
    const auto digest = [&](const QString &nome, const QString &valor) {
        if (valor.isEmpty())
            q.ParamByName(nome).Clear();
        else
            q.ParamByName(nome).SetAsString(valor.toUpper());
    };
    digest(u"SENHA1"_s, digestos.senha1);
    digest(u"SENHA2"_s, digestos.senha2);
    digest(u"CSENHA"_s, digestos.csenha);
    q.Open();
    if (q.IsEmpty())
        return {u"Supervisor ou senha não conferem!"_s, {}};
    // Filled before the permission is tested, so a value in them does not mean acceptance; only an
    // empty refusal does.
    filSup = q.FieldByName(u"FILUSU"_s).AsString();
    codSup = q.FieldByName(u"CODUSU"_s).AsString();
    const QString permissoes = q.FieldByName(u"PERMIS"_s).AsString();
    // Permissions count from 1: permission 3 is the character at index 2, and 'N' there refuses.
    if (permissoes.size() >= permissao && permissoes.at(permissao - 1) == u'N')
        return {u"Usuário não tem permissão!"_s, {}};
    return {};
}

// ---------------------------------------------------------------- confirmation

bool TdmVolume::DocumentoCompleto()
{
    // Complete means that no line has units left to pack, with NULL taken as none. A document
    // without lines therefore counts as complete.
    Query &doc = *qr_ItemPedido;
    return SemFiltro(doc, [&] {
        for (doc.First(); !doc.Eof(); doc.Next())
            if (!Zero(doc.FieldByName(u"CONTEM"_s)))
                return false;
        return true;
    });
}

// The statements that use this read TT_IVO without an alias, so the prefix must go: a note gives
// "FILIVE = :FILIVE AND SEQIVE = :SEQIVE". The parameter names are untouched, and BindChave still
// fits.
QString TdmVolume::CondicaoDocumento(const ChaveDocumentoVolume &chave)
{
    return Forma(chave.tipo).condicao.remove(u"IVO."_s);
}

// Reads the document's delivery items as they are in the database now. With bloqueia the rows are
// locked, which only helps inside a transaction that outlives the call.
QHash<QString, TdmVolume::Lida> TdmVolume::LeituraAtual(Query &consulta, bool bloqueia) const
{
    consulta.SQL().SetText(u"SELECT FILVOL, SEQUEN, CONTEM, SEQVOL FROM TT_IVO WHERE "_s
                           + CondicaoDocumento(documento_) + (bloqueia ? u" FOR UPDATE"_s : QString()));
    BindChave(consulta, documento_);
    consulta.Open();
    QHash<QString, Lida> linhas;
    for (consulta.First(); !consulta.Eof(); consulta.Next())
        GuardaLida(linhas, consulta);
    consulta.Close();
    return linhas;
}

// Both the snapshot and the fresh reading go through here, so the two are normalised alike and can
// be compared as text. A repeated key replaces the earlier entry.
void TdmVolume::GuardaLida(QHash<QString, Lida> &linhas, const Query &q)
{
    linhas.insert(ChaveLinha(q.FieldByName(u"FILVOL"_s).AsString(), q.FieldByName(u"SEQUEN"_s).AsString()),
                  {Quantidade(q.FieldByName(u"CONTEM"_s)), q.FieldByName(u"SEQVOL"_s).AsString().trimmed()});
}

// Writes the packing signed by the supervisor. A change made elsewhere comes back as a refusal,
// with the sets untouched; a failed write is thrown.
RecusaVolume TdmVolume::GravaMontagem(const QString &filSup, const QString &codSup)
{
    UnitOfWork unidade(*conexao_);

    // Another station may have packed or changed the document since it was read here: its
    // delivery items stay locked until this transaction ends, and must still be as read.
    {
        Query trava(conexao_);
        const QHash<QString, Lida> atual = LeituraAtual(trava, true);
        // Equal sizes plus a match for each current row prove the two sets the same, with no
        // second pass over the snapshot. A row read with an empty volume that now has SEQVOL 17
        // makes them differ.
        bool igual = atual.size() == lidas_.size();
        for (auto i = atual.cbegin(); igual && i != atual.cend(); ++i) {
            const auto lida = lidas_.constFind(i.key());
            igual = lida != lidas_.cend() && lida->contem == i->contem && lida->seqvol == i->seqvol;
        }
        if (!igual)
            return {u"Esta NF/Pedido foi alterada em outra estação!"_s,
                    u"Desfaça e abra o documento novamente."_s};
    }

    Query &vols = *qr_Volume;
    Query &linhas = *qr_ItemVolume;
    // Volumes left empty are not written; the others carry the supervisor. Each one taken
    // out is put back when the write fails, so the packer can go on with it.
    struct Retirado {
        QVariant filvol, sequen, datvol;
        int seqtab;
    };
    std::vector<Retirado> retirados;
    // The numbers are collected first because the loop below deletes rows and moves the cursor of
    // the set it would be walking.
    QList<int> tabs;
    for (vols.First(); !vols.Eof(); vols.Next())
        tabs << vols.FieldByName(u"SEQTAB"_s).AsInteger();
    try {
        for (int tab : tabs) {
            vols.Locate(u"SEQTAB"_s, tab);
            if (!VolumeTemLinhas(tab)) {
                retirados.push_back({vols.FieldByName(u"FILVOL"_s).Value(), vols.FieldByName(u"SEQUEN"_s).Value(),
                                     vols.FieldByName(u"DATVOL"_s).Value(), tab});
                vols.Delete();
                continue;
            }
            vols.Edit();
            vols.FieldByName(u"FILUSU"_s).SetAsString(filSup);
            vols.FieldByName(u"CODUSU"_s).SetAsString(codSup);
            vols.Post();
        }

        SemFiltro(linhas, [&] {
            // A line read from the database and left in no volume takes over an added line of
            // its item (its units and volume), so the item keeps its own row; with none it
            // held nothing to pack and is deleted. The line keeps the units and volume it
            // takes, so the sets still show what was packed if the write fails.
            struct SemVolume {
                QVariant filvol, sequen, refpro, item;
            };
            // Collected before anything is changed, since the next loop deletes lines. Added lines
            // start at 1 and are deleted at 0, so a line with QTDADE 0 came from the database.
            std::vector<SemVolume> semVolume;
            for (linhas.First(); !linhas.Eof(); linhas.Next())
                if (Zero(linhas.FieldByName(u"QTDADE"_s)))
                    semVolume.push_back({linhas.FieldByName(u"FILVOL"_s).Value(), linhas.FieldByName(u"SEQUEN"_s).Value(),
                                         linhas.FieldByName(u"REFPRO"_s).Value(), linhas.FieldByName(u"ITEM"_s).Value()});
            for (const SemVolume &s : semVolume) {
                // Example: the database line was packed in volume 1 and then emptied, while an
                // added line holds 2 units in volume 2. The database line takes the 2 units and
                // volume 2 and the added one goes, so the item is written as an UPDATE of its row
                // instead of a DELETE and an INSERT.
                if (linhas.Locate(u"BooOriginal;REFPRO;ITEM"_s, {u"F"_s, s.refpro, s.item})) {
                    // The three values must be copied out before the delete, which takes the row
                    // they are read from.
                    const QVariant qtdade = linhas.FieldByName(u"QTDADE"_s).Value();
                    const QVariant seqvol = linhas.FieldByName(u"SEQVOL"_s).Value();
                    const QVariant seqtab = linhas.FieldByName(u"SEQTAB"_s).Value();
                    linhas.Delete();
                    linhas.Locate(u"FILVOL;SEQUEN"_s, {s.filvol, s.sequen});
                    linhas.Edit();
                    linhas.FieldByName(u"QTDADE"_s).SetValue(qtdade);
                    linhas.FieldByName(u"SEQVOL"_s).SetValue(seqvol);
                    linhas.FieldByName(u"SEQTAB"_s).SetValue(seqtab);
                    linhas.Post();
                } else {
                    linhas.Locate(u"FILVOL;SEQUEN"_s, {s.filvol, s.sequen});
                    linhas.Delete();
                }
            }
            // QTDADE exists only in memory; CONTEM is the column the statements write. Until here
            // CONTEM still holds the quantity read from the database.
            for (linhas.First(); !linhas.Eof(); linhas.Next()) {
                linhas.Edit();
                linhas.FieldByName(u"CONTEM"_s).SetValue(linhas.FieldByName(u"QTDADE"_s).Value());
                linhas.FieldByName(u"FILUSU"_s).SetAsString(filSup);
                linhas.FieldByName(u"CODUSU"_s).SetAsString(codSup);
                linhas.Post();
            }
        });

        // The volumes are listed ahead of the lines that refer to them through SEQVOL. The
        // document set is not passed, since its CONTEM is only the countdown of units to pack.
        conexao_->ApplyUpdates({qr_Volume, qr_ItemVolume});
        unidade.Commit();
    } catch (...) {
        // The volumes get back the number and date they had, so a number already handed out is
        // used again at the next attempt. The signature is not restored, because each confirmation
        // sets it anew.
        for (const Retirado &r : retirados) {
            vols.Append();
            vols.FieldByName(u"FILVOL"_s).SetValue(r.filvol);
            vols.FieldByName(u"SEQUEN"_s).SetValue(r.sequen);
            vols.FieldByName(u"DATVOL"_s).SetValue(r.datvol);
            vols.FieldByName(u"SEQTAB"_s).SetAsInteger(r.seqtab);
            vols.Post();
        }
        throw;
    }
    return {};
}

// Works on the database only: the open sets still show the old packing until the document is
// opened again. It needs a current document line, from which it takes the key.
void TdmVolume::DesfazMontagem()
{
    // The document of the line under the cursor: a note, else an order (with its type), else a
    // restock order.
    const Query &doc = *qr_ItemPedido;
    // A note on the line wins even when the document was opened as an order, and then all items of
    // that note are released.
    ChaveDocumentoVolume chave;
    if (!doc.FieldByName(u"FILIVE"_s).AsString().trimmed().isEmpty()) {
        chave = {TipoDocumentoVolume::Nota, doc.FieldByName(u"FILIVE"_s).AsString(), QString(),
                 doc.FieldByName(u"SEQIVE"_s).AsString()};
    } else if (!doc.FieldByName(u"FILPED"_s).AsString().trimmed().isEmpty()) {
        chave = {TipoDocumentoVolume::Pedido, doc.FieldByName(u"FILPED"_s).AsString(),
                 doc.FieldByName(u"TIPPED"_s).AsString(), doc.FieldByName(u"NUMPED"_s).AsString()};
    } else {
        chave = {TipoDocumentoVolume::Reposicao, doc.FieldByName(u"FILIPE"_s).AsString(), QString(),
                 doc.FieldByName(u"NUMIPE"_s).AsString()};
    }

    UnitOfWork unidade(*conexao_);
    // the volumes the document's items are in, its items locked meanwhile
    Query volumes(conexao_);
    volumes.SQL().SetText(u"SELECT FILVOL, SEQVOL FROM TT_IVO WHERE "_s + CondicaoDocumento(chave)
                          + u" FOR UPDATE"_s);
    BindChave(volumes, chave);
    volumes.Open();
    // Several items can share a volume, and the set keeps each one once. It has to be filled
    // before the update below, which wipes the SEQVOL values it is read from.
    QSet<QPair<QString, QString>> antigos;
    for (volumes.First(); !volumes.Eof(); volumes.Next())
        if (!volumes.FieldByName(u"SEQVOL"_s).IsNull())
            antigos.insert({volumes.FieldByName(u"FILVOL"_s).AsString(), volumes.FieldByName(u"SEQVOL"_s).AsString()});
    volumes.Close();

    // Each row keeps the signature it has.
    qr_NullSeqVol->Close();
    qr_NullSeqVol->SQL().SetText(u"UPDATE TT_IVO SET SEQVOL = NULL\n WHERE (FILVOL,SEQUEN) IN\n"
                                 "(SELECT FILVOL,SEQUEN\nFROM TT_IVO\nWHERE "_s
                                 + CondicaoDocumento(chave) + u")"_s);
    BindChave(*qr_NullSeqVol, chave);
    qr_NullSeqVol->ExecSQL();

    // The former volumes that hold nothing any more and are on no load.
    Query apaga(conexao_);
    // This has to run after the update and in the same transaction, so that NOT EXISTS no longer
    // sees the items just released. A volume that also holds an item of another document still has
    // a row pointing at it and stays.
    apaga.SQL().SetText(uR"(DELETE FROM TT_VOL VOL
 WHERE VOL.FILVOL = :FILVOL AND VOL.SEQUEN = :SEQUEN
   AND COALESCE(TRIM(VOL.FILCAR),'') = '' AND COALESCE(TRIM(VOL.SEQCAR),'') = ''
   AND NOT EXISTS (SELECT 1 FROM TT_IVO IVO WHERE IVO.FILVOL = VOL.FILVOL AND IVO.SEQVOL = VOL.SEQUEN))"_s);
    for (const auto &[filvol, seqvol] : antigos) {
        apaga.ParamByName(u"FILVOL"_s).SetAsString(filvol);
        apaga.ParamByName(u"SEQUEN"_s).SetAsString(seqvol);
        apaga.ExecSQL();
    }
    unidade.Commit();
}

// Puts the grids back to their working view. With refazer the volume number is ignored and the
// packed lines of all volumes show. Both cursors go to the first line that the new filters let
// through.
void TdmVolume::RestauraFiltros(int volume, bool refazer)
{
    qr_ItemPedido->SetFiltered(true);
    if (refazer)
        FiltraRefazer();
    else
        FiltraVolume(volume);
    qr_ItemPedido->First();
    qr_ItemVolume->First();
}

// The first module the factory makes becomes the shared dmVolume; later ones are returned to their
// owner without replacing it.
void RegistraObjetosVolume()
{
    RegistraObjeto(u"dmVolume"_s, [](QObject *owner) {
        auto *dm = new TdmVolume(owner);
        if (!dmVolume)
            dmVolume = dm;
        return dm;
    });
}
