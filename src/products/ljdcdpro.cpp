/*
 * Builds and wires the datasets behind a product screen: the editable lists with cached updates,
 * the read-only lookups, and the handlers that fill new rows and refuse incomplete ones. Each
 * editable list gets a query first and then an update object; most then get insert, update and
 * delete statements from Monta, which also records them for EscritaDe. Opening such a list sets
 * its numeric fields' limits from the database catalogue. Handlers reach the screen through the
 * optional callbacks in `tela` and copy keys from the current rows of Produto, Grade and
 * RefCompra, so those must stand on the intended row before a dependent insert.
 */
#include "products/ljdcdpro.h"

#include "foundation/ljuupsql.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/sysutils.h"
#include "shell/ljfprinc_sessao.h"
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cmath>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

using namespace Qt::StringLiterals;

// Points to the first TdmProduto created while none held it. Later instances leave it alone, and
// it returns to null when its holder is destroyed, even if others still live.
TdmProduto *dmProduto = nullptr;

namespace {

// ExigeItemGrade shows one of these three texts, the first that applies in this order.
const QString kSemItem = u"É necessário pelo menos um item de grade cadastrado !"_s;
const QString kSemDivisao = u"Informe a divisão do item de grade atual !"_s;
const QString kSemSubdivisao = u"Informe a sub-divisão do item de grade atual !"_s;

// The product's own rows.
const QString kPorProduto = u" WHERE %1.FILMAT = :FILMAT AND %1.CODMAT = :CODMAT"_s;

// Gives one list entry per text line, so the multi-line statements below can be written as raw
// strings and still be assigned to SQL() line by line.
QStringList Linhas(const QString &texto) { return texto.split(u'\n'); }

// The three statements of an update object: insert of the columns given, update of the
// columns given by the key (old values), delete by its own key (old values). The update and
// the delete also match the updated columns' values as read, null-safely (a column read empty
// matches a column still empty), so a row another station changed or removed since the load
// is not touched and the apply fails its one-row rule. The key columns are never null.
struct Atualizacao {
    // Besides naming the table in the statements, this goes on the dataset as the property
    // "Tabela", which LimitaNumeros needs.
    QString tabela;
    QStringList inserir;      // columns of the insert
    // These columns are both written in SET and, except the key and naoCompara, compared with
    // their old values. Adding a column here therefore also tightens the match of the update and
    // the delete.
    QStringList alterar;      // columns of the update
    // May overlap with `alterar`: a key column can be changed, because SET takes the new value
    // while WHERE looks for the old one.
    QStringList chaveAltera;  // row of the update
    // Kept apart from chaveAltera because a table may find its row for deletion by other columns
    // than for update, as TT_EAN does.
    QStringList chaveApaga;   // row of the delete
    // A column that the SELECT converts has an old value different from the stored one, so
    // comparing it would make the statement match no row.
    QStringList naoCompara = {};   // updated columns the dataset does not read as stored
};

// Key columns are matched with plain equality and the others null-safely; a column in both lists
// appears once, as a key. With chave CODFIL, SEQUEN and compara CODFIL, NUMDES the result is WHERE
// CODFIL = :OLD_CODFIL AND SEQUEN = :OLD_SEQUEN AND NUMDES IS NOT DISTINCT FROM :OLD_NUMDES.
QString Condicao(const QStringList &chave, const QStringList &compara = {})
{
    QStringList partes;
    for (const QString &c : chave)
        partes << c + u" = :OLD_"_s + c;
    for (const QString &c : compara)
        if (!chave.contains(c))
            partes << c + u" IS NOT DISTINCT FROM :OLD_"_s + c;
    return u" WHERE "_s + partes.join(u"\n   AND "_s);
}

// The lists' writes, by update object (TdmProduto::EscritaDe).
QHash<const UpdateObject *, TdmProduto::Escrita> &Escritas()
{
    // One table shared by every TdmProduto and keyed by the address of the update object. Monta
    // adds the entries and the destructor must take them out again.
    static QHash<const UpdateObject *, TdmProduto::Escrita> escritas;
    return escritas;
}

// Call it after novaAtualizacao, which ties the update object to its dataset; without a dataset
// the table name is not recorded and the list gets no numeric limits.
void Monta(TLOJARAUpdateSQL &upd, const Atualizacao &a)
{
    // The constructor connects LimitaNumeros only to datasets where this property is filled, so it
    // has to be set before that loop runs.
    if (Query *q = upd.DataSet())
        q->setProperty("Tabela", a.tabela);
    QStringList valores;
    for (const QString &c : a.inserir)
        valores << u":"_s + c;
    upd.SetInsertSQL({u"INSERT INTO "_s + a.tabela, u"  ("_s + a.inserir.join(u", "_s) + u")"_s,
                      u"VALUES ("_s + valores.join(u", "_s) + u")"_s});
    QStringList atribui;
    for (const QString &c : a.alterar)
        atribui << c + u" = :"_s + c;
    // The comparison starts from every updated column and then drops those not read as stored. The
    // update and the delete share the result, and Condicao leaves out whichever columns belong to
    // the key of each.
    QStringList compara = a.alterar;
    for (const QString &c : a.naoCompara)
        compara.removeAll(c);
    upd.SetModifySQL({u"UPDATE "_s + a.tabela, u"   SET "_s + atribui.join(u",\n       "_s),
                      Condicao(a.chaveAltera, compara)});
    upd.SetDeleteSQL({u"DELETE FROM "_s + a.tabela, Condicao(a.chaveApaga, compara)});
    // Keeps the lists the statements were built from, with the comparison already reduced, so that
    // code using EscritaDe works on the same columns as the SQL.
    Escritas().insert(&upd, {a.tabela, a.inserir, a.alterar, a.chaveAltera, a.chaveApaga, compara});
}

// Splits on the comma alone, so a blank inside the text would become part of a column name. The
// lists below are adjacent literals joined by the compiler: the comma at the end of each line is
// needed, or the last name of one line and the first of the next would merge into one.
QStringList Colunas(const char *lista) { return QString::fromLatin1(lista).toUpper().split(u','); }

// Works on its own copy, so the shared constant lists stay whole. A name that is not in the list
// is simply ignored, which lets kDoBanco be removed from tables that have only some of its
// columns.
QStringList Sem(QStringList colunas, const QStringList &tirar)
{
    for (const QString &t : tirar)
        colunas.removeAll(t);
    return colunas;
}

// The four columns that identify a grade item, used to build the longer keys below. It stands
// before them because constants in one source file are initialised from top to bottom.
const QStringList kItem{u"FILMAT"_s, u"CODMAT"_s, u"CODCOR"_s, u"CODTAM"_s};

// Column lists of the tables the screen writes.
const QStringList kPRO = Colunas(
    "filmat,codmat,desmat,espmat,desecf,refbas,desweb,desdet,observ,terass,nomimg,codimg,datcad,atu_em,signat,codina,"
    "depart,class1,class2,class3,class4,filcla,seqcla,codgra,tippro,clsxyz,clsabc,codsaz,codctr,filmar,codmar,tipmar,"
    "itemar,unidad,unifor,valcon,decima,balsim,etique,brinde,montar,codmon,entreg,numext,contro,codlpc,valest,tipdoc,"
    "contra,flgser,sugser,perser,codfps,codsrv,codniv,codanp,impkit,numite,usalot,lotonl,obimei,confer,estche,deseco,"
    "desfre,subfre,codrgc,arrtru,iiptpr,filcta_venest,seqcta_venest,tipcta_venest,filcta_comest,seqcta_comest,"
    "tipcta_comest,codncm,codces,for060,oripro,resipi,resirr,cod_ex,sitipi,codenq,sitpis,sitcof,sitpiscom,sitcofcom,"
    "isepis,subfed,retcof,vlrpis,vlrcof,venpis,vencof,venpisimp,vencofimp,per_ii,tipmpb,obsmpb,codtri,icmfed");
// Holds SEQUEN, ATU_EM and SIGNAT although a new row does not send them; criaEditaveis removes
// them per statement, since the update treats them differently from the insert.
const QStringList kGRA = Colunas(
    "filmat,codmat,codcor,codtam,sequen,refpro,graati,minqtd,ptoqtd,qtdrep,qtdmul,pesliq,pesbru,baltar,promoc,deside,"
    "desmax,perluc,percom,perind,markup,locali,temrep,cusrep,cusfre,precom,datcom,qtdcom,icmcom,ipicom,tipval,valida,"
    "voluni,unidad,unifor,valcon,uniemb,qtdemb,uniapl,conapl,usabon,qtdbon,forlin,prepsi,oricus,filcom,seqcom,filped,"
    "numped,iteped,icmcus,ipicus,outcus,perfre,alifre,icmtip,daccus,aficus,ultbas,mvacom,prefis,volume,altura,largur,"
    "profun,destaq,filres,pertolrep,vlrtolrep,graabc,graxyz,enveco,imggru,maxpar,observ,datfpv,atu_em,signat");
// Has no SEQUEN: a supplier row is found by the item and the supplier's two key columns.
const QStringList kPXF = Colunas(
    "filmat,codmat,codcor,codtam,filfor,codfor,tipfor,ordped,repase,peripi,pericm,ultbas,oricus,precom,icmcus,ipicus,"
    "outcus,perfre,alifre,icmtip,daccus,aficus,mvacom,presim,dacsim,fresim,atu_em");
const QStringList kKIT = Colunas("filmat,codmat,codcor,codtam,filite,codite,corite,tamite,qtdite,flgimp,brinde");
const QStringList kREF = Colunas("filmat,codmat,codcor,codtam,sequen,filfor,codfor,tipfor,reffor");
const QStringList kPRE = Colunas(
    "filpre,sequen,codpre,filmat,codmat,codcor,codtam,precov,codmoe,flgest,multip,desmax,deside,markup,perluc,ultrea,"
    "atu_em,signat");
const QStringList kEAN = Colunas("codfil,sequen,codean,filmat,codmat,codcor,codtam,usoean");
// Only the columns that can be changed; criaEditaveis puts the key in front of them for the
// insert.
const QStringList kSAL = Colunas("qtdmin,ptoped,qtdrep,local1,local2,local3,movest,fazcmp,flgati,qtdmax");
const QStringList kDXG = Colunas("codfil,sequen,filmat,codmat,codcor,codtam,filfor,codfor,numdes,descon,tipdes");
const QStringList kCXG = Colunas(
    "codfil,sequen,filmat,codmat,codcor,codtam,filcxg,codcxg,corcxg,tamcxg,filmar,codmar,tipmar,depart,class1,class2,"
    "class3,class4");
const QStringList kSIM = Colunas("codfil,sequen,filmat,codmat,codcor,codtam,filsim,codsim,corsim,tamsim");
const QStringList kIUF = Colunas(
    "filmat,codmat,estado,regesp,resicm,subtri,calsub,redesp,redali,reduc1,reduc2,redsim,flgred,redint,mvaven,mvac04,"
    "mvac07,mvac12,codcfp,redume,persrv,insagr,icmise,regespimp,redicm,perfcp,lucsub");
const QStringList kIMU = Colunas("filmat,codmat,codcid,resiss,sittri,exiiss,natnfs,trinfs,desrps");
const QStringList kIFO = Colunas(
    "codfil,sequen,filmat,codmat,filfor,codfor,uf_ori,oripro,icmtip,flgsub,pericm_int_orig,pericm_int_dest,"
    "pericm_for_dest,redicm,flgred_icm_p_st,permva,peripi");
const QStringList kNUT = Colunas(
    "filmat,codmat,codcor,codtam,receit,porcao,valcal,percal,valcar,percar,valpro,perpro,valgor,pergor,valsat,persat,"
    "valcol,percol,valfib,perfib,valcio,percio,valfer,perfer,valsod,persod,figura");
const QStringList kITP = Colunas("codfil,sequen,filmat,codmat,codcor,codtam,filins,codins,corins,tamins,qtdins");

// Defined before kDoBanco, which copies it during initialisation.
const QString kSequen = u"SEQUEN"_s;
// Filled by the database on insert (their defaults): a new row leaves them out, as it leaves
// out its number.
const QStringList kDoBanco{kSequen, u"ATU_EM"_s, u"SIGNAT"_s};

} // namespace

// The order matters: Editaveis lists member pointers that criaEditaveis fills, and instalaEventos
// dereferences datasets from both creation steps, such as qrDin_SugVen and ReferenciaPro.
TdmProduto::TdmProduto(QObject *owner) : QObject(owner)
{
    setObjectName(u"dmProduto"_s);
    criaEditaveis();
    criaLeitura();
    instalaEventos();
    // GradeTP, ProdutoTP and UsoGeral did not go through Monta and have no table name, so they are
    // passed over. Using `this` as the context ends the connections with the object.
    for (Query *q : Editaveis())
        if (!q->property("Tabela").toString().isEmpty())
            connect(q, &Query::opened, this, [this, q] { LimitaNumeros(*q); });
    if (!dmProduto)
        dmProduto = this;
}

TdmProduto::~TdmProduto()
{
    // The update objects are children and are destroyed after this body, by the QObject base.
    // Their entries must go now: a stale address could later belong to another update object,
    // which would then be given the wrong columns.
    for (TLOJARAUpdateSQL *u : findChildren<TLOJARAUpdateSQL *>())
        Escritas().remove(u);
    if (dmProduto == this)
        dmProduto = nullptr;
}

// Returns null for an update object that Monta did not fill, such as UpdateGradeTP. The result
// points into the shared hash, so do not keep it while another TdmProduto is created or destroyed.
const TdmProduto::Escrita *TdmProduto::EscritaDe(const UpdateObject *atualizacao)
{
    const auto it = Escritas().constFind(atualizacao);
    return it == Escritas().cend() ? nullptr : &*it;
}

// Without a connection the query uses the shared database and the BDE layer; with one it uses that
// connection and the UniDAC layer. The query belongs to this object and is not opened here.
Query *TdmProduto::novaConsulta(const QString &nome, const QStringList &sql, Connection *conexao)
{
    // a query on the session connection stands for the newer access layer's
    auto *q = new Query(conexao ? conexao : &SharedDatabase(), this, conexao ? AccessLayer::UniDAC : AccessLayer::BDE);
    q->setObjectName(nome);
    q->SQL().Assign(sql);
    return q;
}

// Turns on cached updates, so posted rows wait in the dataset until they are applied. The update
// object still has no statements at this point; Monta supplies them.
TLOJARAUpdateSQL *TdmProduto::novaAtualizacao(const QString &nome, Query *dataSet)
{
    auto *u = new TLOJARAUpdateSQL(this);
    u->setObjectName(nome);
    dataSet->SetCachedUpdates(true);
    dataSet->SetUpdateObject(u);
    return u;
}

// Most lists follow the same three steps: query, update object, Monta. Columns a SELECT adds
// through joins or expressions are for display and are never written, because the statements name
// only the columns given to Monta.
void TdmProduto::criaEditaveis()
{
    // QString::arg replaces both %1 marks at once, which gives WHERE PRO.FILMAT = :FILMAT AND
    // PRO.CODMAT = :CODMAT.
    Produto = novaConsulta(u"Produto"_s, Linhas(u"SELECT PRO.*\n  FROM TT_PRO PRO\n"_s + kPorProduto.arg(u"PRO"_s)));
    UpdatePRO = novaAtualizacao(u"UpdatePRO"_s, Produto);
    Monta(*UpdatePRO, {u"TT_PRO"_s, kPRO, kPRO, {u"FILMAT"_s, u"CODMAT"_s}, {u"FILMAT"_s, u"CODMAT"_s}});

    // The inner joins hide an item whose division or subdivision code is not registered, and LIMIT
    // 1 in the lateral joins keeps a document lookup from multiplying the item's row. VLRFRE with
    // PERFRE 5 and PRECOM 200 is 10. DOCUME for an order with CODFIL 01 and NUMPED 345 is 01, a
    // hyphen and 345 padded on the left to eight characters; an origin other than C or P shows
    // "manual".
    Grade = novaConsulta(u"Grade"_s, Linhas(uR"(SELECT GRA.*, 'F' AS COPIAR, GRA.REFPRO AS VIRTUAL, GRA.CODCOR AS VIRTCOR,
       GRA.CODTAM AS VIRTTAM, GRA.GRAATI AS OLD_GRAATI,
       DIV.NOMITE AS DESCOR, SUB.NOMITE AS DESTAM, DDIV.NOMDIV AS NOMCOR, DSUB.NOMSUB AS NOMTAM,
       COALESCE(GRA.PERFRE * GRA.PRECOM / 100, 0) AS VLRFRE,
       CASE GRA.ORICUS
            WHEN 'C' THEN COALESCE(CMP.CODSER, '') || '/' || COALESCE(LTRIM(CMP.SUBSER), '') || '-' ||
                          COALESCE(LTRIM(CMP.NUMNOT), '')
            WHEN 'P' THEN COALESCE(PED.CODFIL, '') || '-' || LPAD(COALESCE(TRIM(PED.NUMPED), ''), 8, ' ')
            ELSE 'manual'
        END AS DOCUME,
       CASE GRA.ORICUS WHEN 'C' THEN GRA.DATCOM WHEN 'P' THEN PED.ATU_EM ELSE GRA.ATU_EM END AS DATA
  FROM TT_GRA GRA
       INNER JOIN TT_DIV DIV ON DIV.CODITE = GRA.CODCOR
       INNER JOIN TT_SUB SUB ON SUB.CODITE = GRA.CODTAM
       LEFT JOIN TD_DIV DDIV ON DDIV.CODTAB = DIV.CODDIV
       LEFT JOIN TD_SUB DSUB ON DSUB.CODTAB = SUB.CODSUB
       LEFT JOIN LATERAL (SELECT C.CODSER, C.SUBSER, C.NUMNOT FROM TV_CMP C
                           WHERE C.CODFIL = GRA.FILCOM AND C.SEQUEN = GRA.SEQCOM LIMIT 1) CMP ON GRA.ORICUS = 'C'
       LEFT JOIN LATERAL (SELECT P.CODFIL, P.NUMPED, P.ATU_EM FROM TT_PED P
                           WHERE GRA.ORICUS = 'P' AND P.CODFIL = GRA.FILPED AND TRIM(P.NUMPED) = TRIM(GRA.NUMPED)
                           LIMIT 1) PED ON TRUE
 WHERE GRA.FILMAT = :FILMAT AND GRA.CODMAT = :CODMAT
 ORDER BY DIV.ORDDIV, SUB.ORDSUB)"_s));
    // The insert leaves SEQUEN, ATU_EM and SIGNAT to the database. The update leaves out only
    // SEQUEN, so it writes ATU_EM and SIGNAT from the cached row and also requires their stored
    // values to be those read.
    UpdateGrade = novaAtualizacao(u"UpdateGrade"_s, Grade);
    // a grade item is found by its number (its reference may be empty)
    Monta(*UpdateGrade, {u"TT_GRA"_s, Sem(kGRA, kDoBanco), Sem(kGRA, {kSequen}), {u"FILMAT"_s, kSequen},
                         {u"FILMAT"_s, kSequen}});

    // VLRFRE and PRELIQ follow from the stored figures; DATA shows ATU_EM and the screen's changes
    PxF = novaConsulta(u"PxF"_s, Linhas(uR"(SELECT PXF.*, CLI.NOMCLI, CLI.ULTNOM,
       COALESCE(PXF.PERFRE * PXF.PRECOM / 100, 0) AS VLRFRE,
       PXF.PRESIM * (1 + COALESCE(PXF.DACSIM, 0) / 100) AS PRELIQ, PXF.ATU_EM AS DATA
  FROM TT_PXF PXF
       LEFT JOIN TT_CLI CLI ON CLI.FILCLI = PXF.FILFOR AND CLI.CODCLI = PXF.CODFOR
 WHERE PXF.FILMAT = :FILMAT AND PXF.CODMAT = :CODMAT
 ORDER BY CLI.NOMCLI, CLI.ULTNOM)"_s));
    UpdatePxF = novaAtualizacao(u"UpdatePxF"_s, PxF);
    // Of the columns filled by the database this table lists only ATU_EM: the insert omits it and
    // the update writes it. TIPFOR is not in the key, so it is matched null-safely with the rest.
    Monta(*UpdatePxF, {u"TT_PXF"_s, Sem(kPXF, kDoBanco), kPXF, kItem + QStringList{u"FILFOR"_s, u"CODFOR"_s},
                       kItem + QStringList{u"FILFOR"_s, u"CODFOR"_s}});

    // The left join keeps a kit line even when its component is not found in TV_IPR; its
    // description columns are then null.
    Kit = novaConsulta(u"Kit"_s, Linhas(uR"(SELECT KIT.*, IPR.REFPRO, IPR.DESMAT, IPR.ITEDIV AS DESCOR, IPR.ITESUB AS DESTAM,
       IPR.DECIMA, IPR.REFPRO AS VIRTUAL
  FROM TT_KIT KIT
       LEFT JOIN TV_IPR IPR ON IPR.FILMAT = KIT.FILITE AND IPR.CODMAT = KIT.CODITE
                           AND IPR.CODCOR = KIT.CORITE AND IPR.CODTAM = KIT.TAMITE
 WHERE KIT.FILMAT = :FILMAT AND KIT.CODMAT = :CODMAT
 ORDER BY IPR.DESMAT)"_s));
    UpdateKit = novaAtualizacao(u"UpdateKit"_s, Kit);
    // A kit line has no number, so it takes eight columns to find it: the kit's own item and the
    // component's item. That leaves QTDITE, FLGIMP and BRINDE as the compared columns.
    const QStringList chaveKit = kItem + QStringList{u"FILITE"_s, u"CODITE"_s, u"CORITE"_s, u"TAMITE"_s};
    Monta(*UpdateKit, {u"TT_KIT"_s, kKIT, kKIT, chaveKit, chaveKit});

    // VIRTUAL: the reference as loaded, then as last accepted
    RefCompra = novaConsulta(u"RefCompra"_s, Linhas(uR"(SELECT REF.*, CLI.NOMCLI, PXF.PERIPI, PXF.PERICM,
       PXF.PERIPI AS ORGIPI, PXF.PERICM AS ORGICM, REF.REFFOR AS VIRTUAL
  FROM TT_REF REF
       LEFT JOIN TT_CLI CLI ON CLI.FILCLI = REF.FILFOR AND CLI.CODCLI = REF.CODFOR
       LEFT JOIN TT_PXF PXF ON PXF.FILMAT = REF.FILMAT AND PXF.CODMAT = REF.CODMAT AND PXF.CODCOR = REF.CODCOR
                           AND PXF.CODTAM = REF.CODTAM AND PXF.FILFOR = REF.FILFOR AND PXF.CODFOR = REF.CODFOR
 WHERE REF.FILMAT = :FILMAT AND REF.CODMAT = :CODMAT)"_s));
    UpdateRef = novaAtualizacao(u"UpdateRef"_s, RefCompra);
    // REFFOR is in the key, so the old reference finds the row when the user corrects it. The
    // insert sends the row's own SEQUEN here, unlike the lists that leave the number to the
    // database. PERIPI and PERICM come from TT_PXF and are not written by this update object.
    const QStringList chaveRef{u"FILMAT"_s, kSequen, u"FILFOR"_s, u"CODFOR"_s, u"REFFOR"_s};
    Monta(*UpdateRef, {u"TT_REF"_s, kREF, kREF, chaveRef, chaveRef});

    // A price whose table is missing from TT_TPR does not appear, because of the inner join.
    // TABATV is D only for a negative SIGNAT of the price table; a null one gives A. REPLIC starts
    // as T in every row and is not stored.
    Preco = novaConsulta(u"Preco"_s, Linhas(uR"(SELECT PRE.*, TPR.DESPRE,
       CASE WHEN TPR.SIGNAT < 0 THEN 'D' ELSE 'A' END AS TABATV, GRA.REFPRO, 'T' AS REPLIC
  FROM TT_PRE PRE
       INNER JOIN TT_TPR TPR ON TPR.CODFIL = PRE.FILPRE AND TPR.CODPRE = PRE.CODPRE
       LEFT JOIN TT_GRA GRA ON GRA.FILMAT = PRE.FILMAT AND GRA.CODMAT = PRE.CODMAT
                           AND GRA.CODCOR = PRE.CODCOR AND GRA.CODTAM = PRE.CODTAM
 WHERE PRE.FILMAT = :FILMAT AND PRE.CODMAT = :CODMAT
 ORDER BY TPR.DESPRE)"_s));
    UpdatePreco = novaAtualizacao(u"UpdatePreco"_s, Preco);
    // Same split as for the grade: the database numbers and stamps a new price, while the update
    // writes ATU_EM and SIGNAT and compares them as read.
    Monta(*UpdatePreco, {u"TT_PRE"_s, Sem(kPRE, kDoBanco), Sem(kPRE, {kSequen}), {u"FILPRE"_s, kSequen},
                         {u"FILPRE"_s, kSequen}});

    // CODEAN, CODFIL and SEQUEN are selected a second time under other names, so the values as
    // loaded stay available in the row after the user edits the code.
    RefVenda = novaConsulta(u"RefVenda"_s, Linhas(uR"(SELECT EAN.*, DEAN.DESEAN,
       EAN.CODEAN AS OLD_CODEAN, EAN.CODFIL AS OLD_CODFIL, EAN.SEQUEN AS OLD_SEQUEN
  FROM TT_EAN EAN
       LEFT JOIN TD_EAN DEAN ON DEAN.CODTAB = EAN.USOEAN
 WHERE EAN.FILMAT = :FILMAT AND EAN.CODMAT = :CODMAT)"_s));
    UpdateRefVenda = novaAtualizacao(u"UpdateRefVenda"_s, RefVenda);
    // The update finds the row by CODFIL, SEQUEN and the item, the delete by CODEAN and the item.
    // Columns outside the key in use are still compared: the update checks CODEAN and USOEAN, the
    // delete CODFIL, SEQUEN and USOEAN.
    Monta(*UpdateRefVenda, {u"TT_EAN"_s, kEAN, kEAN, QStringList{u"CODFIL"_s, kSequen} + kItem,
                            QStringList{u"CODEAN"_s} + kItem});

    // The stock list; the screen installs its statement when it is created.
    qr_Estoque = novaConsulta(u"qr_Estoque"_s, Linhas(u"SELECT SAL.*\n  FROM TT_SAL SAL\n"_s + kPorProduto.arg(u"SAL"_s)));
    UpdateEstoque = novaAtualizacao(u"UpdateEstoque"_s, qr_Estoque);
    // Stock is kept per branch code, grade item and CODMUL, so all six columns are needed to reach
    // one balance row.
    const QStringList chaveSal = QStringList{u"CODFIL"_s} + kItem + QStringList{u"CODMUL"_s};
    // The insert sends the key and the amounts, the update only the amounts, so a stored balance
    // cannot be moved to another item or CODMUL.
    Monta(*UpdateEstoque, {u"TT_SAL"_s, chaveSal + kSAL, kSAL, chaveSal, chaveSal});

    Descontos = novaConsulta(u"Descontos"_s, Linhas(u"SELECT DXG.*\n  FROM TT_DXG DXG\n"_s + kPorProduto.arg(u"DXG"_s) +
                                                    u"\n ORDER BY DXG.NUMDES"_s));
    UpdateDescontos = novaAtualizacao(u"UpdateDescontos"_s, Descontos);
    // SEQUEN is left out of both column lists but remains in the key: the database gives the
    // number and nothing here changes it.
    Monta(*UpdateDescontos, {u"TT_DXG"_s, Sem(kDXG, {kSequen}), Sem(kDXG, {kSequen}), {u"CODFIL"_s, kSequen},
                             {u"CODFIL"_s, kSequen}});

    // HABILITA tells how far the suggestion is specified: 0 without a product, 1 with a product
    // but no grade item, 2 with a complete item. It is calculated at load time, so a new row has
    // none until the screen sets it, and the AfterPost handler relies on that.
    qrDin_SugVen = novaConsulta(u"qrDin_SugVen"_s, Linhas(uR"(SELECT CXG.*, IPR.REFPRO, IPR.NOMITDIV, IPR.NOMITSUB,
       CLI.NOMCLI, PRO.DESMAT, PRO.ESPMAT,
       CASE WHEN CXG.FILCXG IS NULL THEN '0' WHEN CXG.CORCXG IS NULL THEN '1' ELSE '2' END AS HABILITA
  FROM TT_CXG CXG
       LEFT JOIN TV_IPR IPR ON IPR.FILMAT = CXG.FILCXG AND IPR.CODMAT = CXG.CODCXG
                           AND IPR.CODCOR = CXG.CORCXG AND IPR.CODTAM = CXG.TAMCXG
       LEFT JOIN TT_CLI CLI ON CLI.FILCLI = CXG.FILMAR AND CLI.CODCLI = CXG.CODMAR
       LEFT JOIN TT_PRO PRO ON PRO.FILMAT = CXG.FILCXG AND PRO.CODMAT = CXG.CODCXG
 WHERE CXG.FILMAT = :FILMAT AND CXG.CODMAT = :CODMAT)"_s));
    UpdateSugVen = novaAtualizacao(u"UpdateSugVen"_s, qrDin_SugVen);
    Monta(*UpdateSugVen, {u"TT_CXG"_s, Sem(kCXG, {kSequen}), Sem(kCXG, {kSequen}), {u"CODFIL"_s, kSequen},
                          {u"CODFIL"_s, kSequen}});

    // TV_IPR is joined twice, once for the product's own item and once for the similar one; the
    // SIM prefix keeps the second set of columns apart.
    Similares = novaConsulta(u"Similares"_s, Linhas(uR"(SELECT SIM.*, IPR.REFPRO, IPR.DESMAT, IPR.ESPMAT, IPR.ITEDIV, IPR.ITESUB,
       IPR.UNIDAD, IPR.PRECOV, SIPR.REFPRO AS SIMREFPRO, SIPR.DESMAT AS SIMDESMAT, SIPR.ESPMAT AS SIMESPMAT,
       SIPR.ITEDIV AS SIMITEDIV, SIPR.ITESUB AS SIMITESUB, SIPR.UNIDAD AS SIMUNIDAD, SIPR.PRECOV AS SIMPRECOV
  FROM TT_SIM SIM
       LEFT JOIN TV_IPR IPR ON IPR.FILMAT = SIM.FILMAT AND IPR.CODMAT = SIM.CODMAT
                           AND IPR.CODCOR = SIM.CODCOR AND IPR.CODTAM = SIM.CODTAM
       LEFT JOIN TV_IPR SIPR ON SIPR.FILMAT = SIM.FILSIM AND SIPR.CODMAT = SIM.CODSIM
                            AND SIPR.CODCOR = SIM.CORSIM AND SIPR.CODTAM = SIM.TAMSIM
 WHERE SIM.FILMAT = :FILMAT AND SIM.CODMAT = :CODMAT)"_s));
    UpdateSimilares = novaAtualizacao(u"UpdateSimilares"_s, Similares);
    Monta(*UpdateSimilares, {u"TT_SIM"_s, Sem(kSIM, {kSequen}), Sem(kSIM, {kSequen}), {u"CODFIL"_s, kSequen},
                             {u"CODFIL"_s, kSequen}});

    // ESPECIAL is F only when REGESP is exactly 0; a null REGESP falls to the ELSE and shows T.
    // NOMEST starts as the state code itself, widened to 40 characters.
    qrIUF = novaConsulta(u"qrIUF"_s, Linhas(uR"(SELECT IUF.*, IRE.ICMSRE, IRE.REDCON, ICM.RESICM AS ICM_RESICM,
       CASE WHEN IUF.REGESP = 0 THEN 'F' ELSE 'T' END AS ESPECIAL, CAST(IUF.ESTADO AS VARCHAR(40)) AS NOMEST, 'F' AS VIRTUAL
  FROM TT_IUF IUF
       LEFT JOIN TD_IRE IRE ON IRE.CODTAB = IUF.REDALI
       LEFT JOIN TD_ICM ICM ON ICM.CODTAB = IUF.RESICM
 WHERE IUF.FILMAT = :FILMAT AND IUF.CODMAT = :CODMAT)"_s));
    upIUF = novaAtualizacao(u"upIUF"_s, qrIUF);
    const QStringList chaveIuf{u"FILMAT"_s, u"CODMAT"_s, u"ESTADO"_s, u"REGESP"_s};
    // ESTADO stays in SET, so the state of a stored row can be corrected and the old one finds it.
    // FILMAT, CODMAT and REGESP are sent on insert and serve only to find the row afterwards.
    Monta(*upIUF, {u"TT_IUF"_s, kIUF, Sem(kIUF, {u"FILMAT"_s, u"CODMAT"_s, u"REGESP"_s}), chaveIuf, chaveIuf});

    // CIDADE joins name and state with a slash and is cut at 38 characters. The COALESCE calls are
    // needed because one null part would make the whole text null; with no city found, a lone
    // slash remains.
    qrIMU = novaConsulta(u"qrIMU"_s, Linhas(uR"(SELECT IMU.*,
       SUBSTR(COALESCE(MUN.NOMCID, '') || '/' || COALESCE(MUN.SIGEST, ''), 1, 38) AS CIDADE
  FROM TT_IMU IMU
       LEFT JOIN TT_MUN MUN ON MUN.CODIGO = IMU.CODCID
 WHERE IMU.FILMAT = :FILMAT AND IMU.CODMAT = :CODMAT)"_s));
    upIMU = novaAtualizacao(u"upIMU"_s, qrIMU);
    const QStringList chaveImu{u"FILMAT"_s, u"CODMAT"_s, u"CODCID"_s};
    Monta(*upIMU, {u"TT_IMU"_s, kIMU, kIMU, chaveImu, chaveImu});

    // Both codes are trimmed so that padding does not stop the origin's description from being
    // found.
    qrIFO = novaConsulta(u"qrIFO"_s, Linhas(uR"(SELECT IFO.*, CLI.NOMCLI, CLI.ULTNOM, DOM.DESDOM AS DESORI
  FROM TT_IFO IFO
       LEFT JOIN TT_CLI CLI ON CLI.FILCLI = IFO.FILFOR AND CLI.CODCLI = IFO.CODFOR
       LEFT JOIN TT_DOM DOM ON DOM.CODARQ = 'PRO' AND DOM.NOMCPO = 'ORIPRO' AND TRIM(DOM.CODSTR) = TRIM(IFO.ORIPRO)
 WHERE IFO.FILMAT = :FILMAT AND IFO.CODMAT = :CODMAT
 ORDER BY IFO.FILFOR, IFO.CODFOR, IFO.UF_ORI)"_s));
    upIFO = novaAtualizacao(u"upIFO"_s, qrIFO);
    Monta(*upIFO, {u"TT_IFO"_s, Sem(kIFO, {kSequen}), Sem(kIFO, {kSequen}), {u"CODFIL"_s, kSequen},
                   {u"CODFIL"_s, kSequen}});

    // The columns are written out instead of NUT.* because RECEIT comes converted by RTF2TXT. The
    // inner join leaves out rows whose grade item does not exist.
    qr_Nut = novaConsulta(u"qr_Nut"_s, Linhas(uR"(SELECT NUT.FILMAT, NUT.CODMAT, NUT.CODCOR, NUT.CODTAM,
       RTF2TXT(NUT.RECEIT) AS RECEIT, NUT.PORCAO, NUT.VALCAL, NUT.PERCAL, NUT.VALCAR, NUT.PERCAR, NUT.VALPRO,
       NUT.PERPRO, NUT.VALGOR, NUT.PERGOR, NUT.VALSAT, NUT.PERSAT, NUT.VALCOL, NUT.PERCOL, NUT.VALFIB, NUT.PERFIB,
       NUT.VALCIO, NUT.PERCIO, NUT.VALFER, NUT.PERFER, NUT.VALSOD, NUT.PERSOD, NUT.FIGURA, GRA.REFPRO
  FROM TT_NUT NUT
       INNER JOIN TT_GRA GRA ON GRA.FILMAT = NUT.FILMAT AND GRA.CODMAT = NUT.CODMAT
                            AND GRA.CODCOR = NUT.CODCOR AND GRA.CODTAM = NUT.CODTAM
 WHERE NUT.FILMAT = :FILMAT AND NUT.CODMAT = :CODMAT)"_s));
    up_Nut = novaAtualizacao(u"up_Nut"_s, qr_Nut);
    // RECEIT is read as converted text, so its old value may differ from the stored one; comparing
    // it could refuse an update that nobody else had touched. SET still writes it, so the text
    // goes back as the dataset holds it.
    Monta(*up_Nut, {u"TT_NUT"_s, kNUT, kNUT, kItem, kItem, {u"RECEIT"_s}});

    qr_Itp = novaConsulta(u"qr_Itp"_s, Linhas(uR"(SELECT ITP.*, IPR.REFPRO, IPR.DESMAT, IPR.NOMITDIV, IPR.NOMITSUB
  FROM TT_ITP ITP
       LEFT JOIN TV_IPR IPR ON IPR.FILMAT = ITP.FILINS AND IPR.CODMAT = ITP.CODINS
                           AND IPR.CODCOR = ITP.CORINS AND IPR.CODTAM = ITP.TAMINS
 WHERE ITP.FILMAT = :FILMAT AND ITP.CODMAT = :CODMAT
 ORDER BY ITP.FILMAT, ITP.CODMAT, ITP.CODCOR, ITP.CODTAM, IPR.DESMAT)"_s));
    up_Itp = novaAtualizacao(u"up_Itp"_s, qr_Itp);
    // After the insert only the component and its quantity can be changed; the item the row
    // belongs to is sent just once.
    Monta(*up_Itp, {u"TT_ITP"_s, Sem(kITP, {kSequen}),
                    {u"FILINS"_s, u"CODINS"_s, u"CORINS"_s, u"TAMINS"_s, u"QTDINS"_s}, {u"CODFIL"_s, kSequen},
                    {u"CODFIL"_s, kSequen}});

    // These last three datasets cache their changes but get no statements here, so EscritaDe
    // returns null for them and no numeric limits are applied.
    GradeTP = novaConsulta(u"GradeTP"_s, Linhas(u"SELECT * FROM TP_GRA\n WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT"_s));
    UpdateGradeTP = novaAtualizacao(u"UpdateGradeTP"_s, GradeTP);
    ProdutoTP = novaConsulta(u"ProdutoTP"_s, Linhas(u"SELECT * FROM TP_PRO\n WHERE FILMAT = :FILMAT AND CODMAT = :CODMAT"_s));
    UpdateProdutoTP = novaAtualizacao(u"UpdateProdutoTP"_s, ProdutoTP);
    // Starts with a statement that takes no parameters and reads no product table; it must be
    // replaced before the dataset is of use.
    UsoGeral = novaConsulta(u"UsoGeral"_s, {u"SELECT 0 AS NADA FROM DUAL"_s});
    UpdUsoGeral = novaAtualizacao(u"UpdUsoGeral"_s, UsoGeral);
}

// These datasets have no update object and none is opened here. Whoever opens one must first fill
// the parameters its statement names.
void TdmProduto::criaLeitura()
{
    Marca = novaConsulta(u"Marca"_s, {u"SELECT MAR.NOMCLI FROM TV_MAR MAR"_s,
                                      u" WHERE MAR.FILCLI = :FILMAR AND MAR.CODCLI = :CODMAR"_s});
    Filial = novaConsulta(u"Filial"_s, {u"SELECT FIL.NOMFIL FROM TD_FIL FIL WHERE FIL.CODFIL = :FILMAT"_s});
    // The inner SELECT finds the state of the store named in TT_IDF; LIMIT 1 keeps it to a single
    // value, which the equality requires.
    Substituido = novaConsulta(u"Substituido"_s, Linhas(uR"(SELECT SBT.CODMAR, SBT.MARGEM
  FROM TV_SBT SBT
 WHERE SBT.ESTADO = (SELECT FIL.UFLOJA FROM TD_FIL FIL, TT_IDF IDF WHERE FIL.CODFIL = IDF.CODLOJ LIMIT 1)
 ORDER BY SBT.CODMAR)"_s));
    Provedor = novaConsulta(u"Provedor"_s, {u"SELECT PVD.FILCLI, PVD.CODCLI, PVD.NOMCLI, PVD.ULTNOM, PVD.CONJUG"_s,
                                            u"  FROM TV_PVD PVD"_s,
                                            u" WHERE PVD.FILCLI = :FILFOR AND PVD.CODCLI = :CODFOR AND PVD.TIPPAR = :TIPFOR"_s});
    GradeKit = novaConsulta(u"GradeKit"_s, Linhas(uR"(SELECT IPR.REFPRO, IPR.DESMAT, IPR.ITEDIV AS DESCOR, IPR.ITESUB AS DESTAM, PRO.DECIMA
  FROM TV_IPR IPR INNER JOIN TT_PRO PRO ON PRO.FILMAT = IPR.FILMAT AND PRO.CODMAT = IPR.CODMAT
 WHERE IPR.FILMAT = :FILMAT AND IPR.CODMAT = :CODMAT AND IPR.CODCOR = :CODCOR AND IPR.CODTAM = :CODTAM)"_s));
    // Finds the products that have the given item as a kit component. EXISTS yields each such
    // product once, even if its kit holds several matching lines.
    ProdutoKit = novaConsulta(u"ProdutoKit"_s, Linhas(uR"(SELECT PRO.CONTRA
  FROM TT_PRO PRO
 WHERE EXISTS (SELECT 1 FROM TT_KIT KIT
                WHERE KIT.FILMAT = PRO.FILMAT AND KIT.CODMAT = PRO.CODMAT
                  AND KIT.FILITE = :FILITE AND KIT.CODITE = :CODITE
                  AND KIT.CORITE = :CORITE AND KIT.TAMITE = :TAMITE))"_s));
    // a grade item by its reference, with its product's contract flag
    ReferenciaPro = novaConsulta(u"ReferenciaPro"_s, {u"SELECT IPR.*, PRO.CONTRA FROM TV_IPR IPR"_s,
                                                      u"  JOIN TT_PRO PRO ON PRO.FILMAT = IPR.FILMAT AND PRO.CODMAT = IPR.CODMAT"_s,
                                                      u" WHERE IPR.REFPRO = :REFPRO"_s});
    BuscaRef = novaConsulta(u"BuscaRef"_s, {u"SELECT IPR.* FROM TV_IPR IPR"_s,
                                            u" WHERE IPR.FILMAT = :FILMAT AND IPR.CODMAT = :CODMAT"_s,
                                            u"   AND IPR.CODCOR = :CODCOR AND IPR.CODTAM = :CODTAM"_s});
    // Has the same statement as qrDin_REF below; with two datasets, one product can stay open
    // while another is looked up.
    BuscaPro = novaConsulta(u"BuscaPro"_s, {u"SELECT PRO.* FROM TT_PRO PRO"_s,
                                            u" WHERE PRO.FILMAT = :FILMAT AND PRO.CODMAT = :CODMAT"_s});
    qrDin_REF = novaConsulta(u"qrDin_REF"_s, {u"SELECT PRO.* FROM TT_PRO PRO"_s,
                                              u" WHERE PRO.FILMAT = :FILMAT AND PRO.CODMAT = :CODMAT"_s});
    TabelaPreco = novaConsulta(u"TabelaPreco"_s, {u"SELECT TPR.*, CASE WHEN TPR.SIGNAT < 0 THEN 'D' ELSE 'A' END AS TABATV"_s,
                                                  u"  FROM TT_TPR TPR ORDER BY TPR.DESPRE"_s});
    // Goes from the grade type to its subdivision table and that table's CODSAL. With the left
    // join the code still comes back when no matching subdivision item exists, just without a
    // name.
    qr_CodigoSaldo = novaConsulta(u"qr_CodigoSaldo"_s, Linhas(uR"(SELECT DSUB.CODSAL, SUB.NOMITE
  FROM TD_GRA DGRA
       INNER JOIN TD_SUB DSUB ON DSUB.CODTAB = DGRA.CODSUB
       LEFT JOIN TT_SUB SUB ON SUB.CODSUB = DSUB.CODTAB AND SUB.CODITE = DSUB.CODSAL
 WHERE DGRA.CODTAB = :CODTAB)"_s));
    CabGrade = novaConsulta(u"CabGrade"_s, Linhas(uR"(SELECT DDIV.NOMDIV, DSUB.NOMSUB
  FROM TD_GRA DGRA
       LEFT JOIN TD_DIV DDIV ON DDIV.CODTAB = DGRA.CODDIV
       LEFT JOIN TD_SUB DSUB ON DSUB.CODTAB = DGRA.CODSUB
 WHERE DGRA.CODTAB = :CODGRA)"_s));
    D_EAN = novaConsulta(u"D_EAN"_s, {u"SELECT * FROM TD_EAN ORDER BY DESEAN"_s});
    // DISTINCT works on the pair, so a state whose stores have two regimes gives two rows. The row
    // that is current here decides the REGESP of a new qrIUF row.
    qrUFFIL = novaConsulta(u"qrUFFIL"_s, {u"SELECT DISTINCT FIL.UFLOJA AS SIGEST, FIL.REGESP"_s,
                                          u"  FROM TD_FIL FIL WHERE FIL.UFLOJA IS NOT NULL ORDER BY 1"_s});
    qrCIDFIL = novaConsulta(u"qrCIDFIL"_s, Linhas(uR"(SELECT DISTINCT FIL.CODCID, FIL.CODCID AS CODIGO,
       SUBSTR(COALESCE(MUN.NOMCID, '') || '/' || COALESCE(MUN.SIGEST, ''), 1, 38) AS CIDADE
  FROM TD_FIL FIL LEFT JOIN TT_MUN MUN ON MUN.CODIGO = FIL.CODCID
 WHERE FIL.CODCID IS NOT NULL ORDER BY 3)"_s));
    qrIRE = novaConsulta(u"qrIRE"_s, Linhas(uR"(SELECT IRE.*,
       CASE IRE.APLCON WHEN 'T' THEN 'Todos' WHEN 'D' THEN 'Somente Dentro' WHEN 'O' THEN 'Somente Fora'
                       WHEN 'F' THEN 'Não Se Aplica' END AS DESAPL
  FROM TD_IRE IRE ORDER BY IRE.ICMSRE)"_s));
    // Two datasets share this text so that each account field has its own cursor. ORDER BY 4 sorts
    // by the title, which is cut at 255 characters.
    const QString contas = uR"(SELECT CTA.CODFIL, CTA.SEQUEN, CTA.TIPCTA, SUBSTR(COD_TITCTA(CTA.CODFIL, CTA.SEQUEN), 1, 255) AS TITULO
  FROM TT_CTA CTA
 WHERE CTA.TIPCTA = 'G' AND CTA.USOCTA = 'O'
 ORDER BY 4)"_s;
    qr_CTA_VENEST = novaConsulta(u"qr_CTA_VENEST"_s, Linhas(contas));
    qr_CTA_COMEST = novaConsulta(u"qr_CTA_COMEST"_s, Linhas(contas));
    // The CASE avoids a division by zero: VLRMOV 50 with QTDMOV 0 gives 50, with QTDMOV 5 it gives
    // 10. The last condition drops movements where freight cost, replacement cost and value are
    // all zero or missing. The parameters are FILMATX and CODMATX, so AbreParaProduto, which sets
    // FILMAT and CODMAT, does not fit this query.
    qrCusto = novaConsulta(u"qrCusto"_s, Linhas(uR"(SELECT MOV.CODFIL, MOV.DATMOV, MOV.CODCOR, MOV.CODTAM, MOV.CODMUL, MUL.DESMUL,
       ICO.VLRMOV / CASE WHEN COALESCE(ICO.QTDMOV, 0) = 0 THEN 1 ELSE ICO.QTDMOV END AS PRECOM,
       ICO.CUSREP, FRE.CUSFRE, COM.FILFOR, COM.CODFOR, FORN.CODCLI, FORN.NOMCLI
  FROM TR_MOV MOV
       LEFT JOIN TD_MUL MUL ON MUL.CODTAB = MOV.CODMUL
       LEFT JOIN TT_ICO ICO ON ICO.CODFIL = MOV.FILICO AND ICO.SEQUEN = MOV.SEQICO AND ICO.NUMITE = MOV.NUMICO
                           AND TRUNC(ICO.COM_DATOPE) = TRUNC(MOV.DATMOV)
       LEFT JOIN TT_ICO FRE ON FRE.CODFIL = MOV.FILFRE AND FRE.SEQUEN = MOV.SEQFRE AND FRE.NUMITE = MOV.NUMFRE
                           AND TRUNC(FRE.COM_DATOPE) = TRUNC(MOV.DATMOV)
       LEFT JOIN TT_COM COM ON COM.CODFIL = ICO.CODFIL AND COM.SEQUEN = ICO.SEQUEN
       LEFT JOIN TT_CLI FORN ON FORN.FILCLI = COM.FILFOR AND FORN.CODCLI = COM.CODFOR
 WHERE MOV.FILMAT = :FILMATX AND MOV.CODMAT = :CODMATX
   AND (COALESCE(FRE.CUSFRE, 0) <> 0 OR COALESCE(ICO.CUSREP, 0) <> 0 OR COALESCE(ICO.VLRMOV, 0) <> 0)
 ORDER BY MOV.DATMOV DESC, MOV.CODFIL, MOV.CODCOR, MOV.CODTAM, MOV.CODMUL)"_s));
    // Opening it has an effect on the screen: the AfterOpen handler sends CLASS1 to CLASS4 as
    // labels.
    CFG = novaConsulta(u"CFG"_s, Linhas(uR"(SELECT CLASS1, CLASS2, CLASS3, CLASS4, NOME_CLASSIFICACAO, PRO_CONTRO, PRO_CODLPC,
       CKPAPREDEC, OBRIGA_CODEAN, CKGRADEPESAVEL, FILMAT_AUX, CODMAT_AUX, CODCOR_AUX, CODTAM_AUX
  FROM TT_CFG)"_s));
    // the active control types offered for the product
    CTR = novaConsulta(u"CTR"_s, {u"SELECT CTR.CODTAB, CTR.DESCTR FROM TD_CTR CTR WHERE CTR.CTRATI = 'T' ORDER BY CTR.DESCTR"_s});
    qrProdutor = novaConsulta(u"qrProdutor"_s, {u"SELECT MAR.ITEMAR, MAR.DESMAR FROM TT_MAR MAR"_s,
                                                u" WHERE MAR.FILMAR = :FILMAR AND MAR.CODMAR = :CODMAR ORDER BY MAR.DESMAR"_s});
    Desativa = novaConsulta(u"Desativa"_s, {u"SELECT INA.* FROM TD_INA INA"_s,
                                            u" WHERE INA.INAATI = 'T' AND INA.USOINA IN ('Q', 'P') ORDER BY INA.DESINA"_s});
    qr_Mon = novaConsulta(u"qr_Mon"_s, {u"SELECT MON.* FROM TD_MON MON ORDER BY MON.DESMON"_s});
    qrDin_ExecIPIICM = novaConsulta(u"qrDin_ExecIPIICM"_s, {u"SELECT 0 AS NADA FROM DUAL"_s});
    // The one query here created with a connection of its own, hence the one on the UniDAC layer.
    qrUsoGeral = novaConsulta(u"qrUsoGeral"_s, {u"SELECT 0 AS NADA FROM DUAL"_s}, &SessionConnection());
    // opened and closed by the screen's statements only
    for (Query *q : {qrDin_ExecIPIICM, qr_CTA_VENEST, qr_CTA_COMEST})
        q->setProperty("Tag", 1);
}

// Holds null pointers until criaEditaveis has run. A new editable list must be added here too, or
// its table is missing from the catalogue read and its limits are never set.
QList<Query *> TdmProduto::Editaveis() const
{
    return {Produto, Grade, PxF, Kit, RefCompra, Preco, RefVenda, qr_Estoque, Descontos, qrDin_SugVen,
            Similares, qrIUF, qrIMU, qrIFO, qr_Nut, qr_Itp, GradeTP, ProdutoTP, UsoGeral};
}

// UsoGeral is taken out because its statement has no product parameters and so cannot go through
// AbreParaProduto.
QList<Query *> TdmProduto::DoProduto() const
{
    QList<Query *> lista = Editaveis();
    lista.removeAll(UsoGeral);
    return lista;
}

// Closes first, so that Open runs the statement again with the new key instead of keeping the
// previous product's rows. The statement must contain both parameters.
void TdmProduto::AbreParaProduto(Query &dataSet, const QString &filmat, const QString &codmat)
{
    dataSet.Close();
    dataSet.ParamByName(u"FILMAT"_s).SetAsString(filmat);
    dataSet.ParamByName(u"CODMAT"_s).SetAsString(codmat);
    dataSet.Open();
}

// Limits what can be typed in a numeric field to what its column can store, so an oversized value
// can be refused at the field rather than by the database when the row is written.
void TdmProduto::LimitaNumeros(Query &dataSet)
{
    const QString tabela = dataSet.property("Tabela").toString().toLower();
    if (tabela.isEmpty())
        return;
    // The first open of any list with a table loads the precisions for all of them; later opens of
    // this object use the stored map.
    if (!precisoes_) {
        // read once, for every table the screen writes
        QStringList tabelas;
        for (Query *q : Editaveis())
            if (const QString t = q->property("Tabela").toString().toLower(); !t.isEmpty())
                tabelas << QuotedStr(t);
        // the catalogue itself: its dictionary views cost several times as much to read
        Query c(dataSet.GetConnection());
        // PostgreSQL packs precision and scale into ATTTYPMOD and adds 4. For numeric(12,2) it
        // holds 786438: less 4 is 786434, whose upper part is 12 and lower 16 bits are 2. Columns
        // declared without precision have a negative value and are skipped, as are system and
        // dropped columns. Table names are compared in lower case, as the catalogue stores
        // unquoted names, and column names are raised to match the fields.
        c.SQL().SetText(u"SELECT CAST(C.RELNAME AS TEXT) AS TABELA, UPPER(CAST(A.ATTNAME AS TEXT)) AS COLUNA,"
                        u"       ((A.ATTTYPMOD - 4) >> 16) & 65535 AS PRECISAO, (A.ATTTYPMOD - 4) & 65535 AS ESCALA"
                        u"  FROM PG_ATTRIBUTE A JOIN PG_CLASS C ON C.OID = A.ATTRELID"
                        u" WHERE C.RELNAME IN ("_s + tabelas.join(u", "_s) +
                        u")   AND PG_TABLE_IS_VISIBLE(C.OID) AND A.ATTTYPID = CAST('numeric' AS REGTYPE)"
                        u"   AND A.ATTTYPMOD > 0 AND A.ATTNUM > 0 AND NOT A.ATTISDROPPED"_s);
        c.Open();
        // Filled only after the query has opened. If opening throws, the map stays unset and the
        // next list to open tries again.
        precisoes_.emplace();
        for (; !c.Eof(); c.Next())
            (*precisoes_)[c.Fields(0).AsString()][c.Fields(1).AsString()] = {c.Fields(2).AsInteger(),
                                                                             c.Fields(3).AsInteger()};
    }
    // A table without limited numeric columns is not in the map; value() then returns an empty set
    // and the loop does nothing.
    const auto colunas = precisoes_->value(tabela);
    for (auto it = colunas.begin(); it != colunas.end(); ++it) {
        Field *f = dataSet.FindField(it.key());
        // Skips columns the SELECT does not bring, fields that are not numeric and fields that
        // already have a limit, so a tighter range set elsewhere survives.
        if (!f || !f->IsNumeric() || f->MinValue() != 0 || f->MaxValue() != 0)
            continue;
        const auto [precisao, escala] = it.value();
        // The largest value is a power of ten less the smallest step: numeric(5,2) gives 1000 -
        // 0.01 = 999.99, and numeric(5,0) gives 100000 - 1 = 99999.
        const double maximo = std::pow(10.0, precisao - escala) - std::pow(10.0, -escala);
        f->SetMaxValue(maximo);
        f->SetMinValue(-maximo);
    }
}

// The tabs that make sense only with a grade item. The texts are the names passed to HabilitaAba,
// so they must match what the screen expects.
const QStringList &TdmProduto::AbasDaGrade()
{
    static const QStringList abas{u"tsTabelaPreco"_s, u"tsRefCompra"_s, u"tsEstoque"_s,     u"ts_Nut"_s,
                                  u"ts_IndiceProducao"_s, u"tsRefVenda"_s, u"tsGradeTP"_s};
    return abas;
}

// Runs after a delete as well as an insert, so it works from the present state of the list instead
// of assuming that a row was added.
void TdmProduto::GradeAfterInsert()
{
    const bool vazia = Grade->IsEmpty();
    if (vazia && tela.MostraAbaItens)
        tela.MostraAbaItens();
    // With items present all these tabs open, except the purchase references, which also need a
    // supplier row in PxF. PxFAfterInsert applies the same double condition from the other side,
    // so change both together.
    if (tela.HabilitaAba)
        for (const QString &aba : AbasDaGrade())
            tela.HabilitaAba(aba, aba == u"tsRefCompra"_s ? !vazia && PxF->Active() && !PxF->IsEmpty() : !vazia);
    // Without items the grade type may be chosen again. Nothing here withdraws that permission
    // once items exist.
    if (vazia && tela.HabilitaTipoGrade)
        tela.HabilitaTipoGrade(true);
}

// Serves insert, delete and post of PxF. Grade is tested for being open because a supplier event
// can come while it is closed; PxF needs no such test, being the source of the event.
void TdmProduto::PxFAfterInsert()
{
    if (tela.HabilitaAba)
        tela.HabilitaAba(u"tsRefCompra"_s, !PxF->IsEmpty() && Grade->Active() && !Grade->IsEmpty());
}

// Checks in order that there is an item, that it has a division and that it has a subdivision, and
// reports just the first gap. Called from BeforeInsert, its exception stops the insert before
// OnNewRecord copies an incomplete key.
void TdmProduto::ExigeItemGrade()
{
    QString texto;
    if (!Grade->Active() || Grade->IsEmpty())
        texto = kSemItem;
    else if (Grade->FieldByName(u"CODCOR"_s).IsNull())
        texto = kSemDivisao;
    else if (Grade->FieldByName(u"CODTAM"_s).IsNull())
        texto = kSemSubdivisao;
    if (texto.isEmpty())
        return;
    ShowMessageBox(texto, QString(), mb::OK);
    // Thrown without a text, since the user has already seen the message.
    throw EAbort();
}

void TdmProduto::instalaEventos()
{
    // The handlers outlive this function, so they capture these helpers by value; capturing them
    // by reference would leave them pointing at locals that no longer exist.
    auto campo = [](Query *q, const char *nome) -> Field & { return q->FieldByName(QString::fromLatin1(nome)); };
    // The source comes first and the target second; it copies from the source's current row.
    auto copiaItem = [campo](Query *de, Query *para) {
        for (const char *c : {"FILMAT", "CODMAT", "CODCOR", "CODTAM"})
            campo(para, c).SetValue(campo(de, c).Value());
    };
    auto copiaProduto = [this, campo](Query *para) {
        campo(para, "FILMAT").SetValue(campo(Produto, "FILMAT").Value());
        campo(para, "CODMAT").SetValue(campo(Produto, "CODMAT").Value());
    };

    Grade->AfterInsert = [this](Query &) { GradeAfterInsert(); };
    Grade->AfterDelete = [this](Query &) { GradeAfterInsert(); };
    PxF->AfterInsert = [this](Query &) { PxFAfterInsert(); };
    PxF->AfterDelete = [this](Query &) { PxFAfterInsert(); };
    // the first supplier of an item, posted: its purchase data may be typed at once
    PxF->AfterPost = [this](Query &) { PxFAfterInsert(); };
    // Acts only when the screen reports a balance subdivision: the item is then stored with a
    // conversion factor of 1 and with its supplier unit as its own unit, whatever was typed.
    Grade->BeforePost = [this, campo](Query &) {
        if (!tela.SubdivisaoSaldo || !tela.SubdivisaoSaldo())
            return;
        Field &valcon = campo(Grade, "VALCON");
        // Remembers whether the grade was locked, so that the lock is put back only if it was
        // there. Without a BloqueiaGrade callback, the writes still go through because they pass
        // over read-only.
        const bool travado = valcon.ReadOnly();
        if (travado && tela.BloqueiaGrade)
            tela.BloqueiaGrade(false);
        valcon.SetValueOverReadOnly(1);
        campo(Grade, "UNIDAD").SetValueOverReadOnly(campo(Grade, "UNIFOR").Value());
        if (travado && tela.BloqueiaGrade)
            tela.BloqueiaGrade(true);
    };
    // These lists hang on a complete grade item, and checking before the insert means that no
    // half-filled row has to be cancelled.
    for (Query *q : {Kit, GradeTP, RefVenda})
        q->BeforeInsert = [this](Query &) { ExigeItemGrade(); };
    Kit->OnNewRecord = [campo](Query &q) { campo(&q, "QTDITE").SetValue(1); };
    // copiaItem has already set FILMAT and CODMAT from Grade; copiaProduto then sets them from
    // Produto, whose values prevail.
    RefVenda->OnNewRecord = [this, campo, copiaItem, copiaProduto](Query &q) {
        campo(&q, "CODFIL").SetValue(FilialTrabalho);
        copiaItem(Grade, &q);
        copiaProduto(&q);
    };
    GradeTP->OnNewRecord = [this, copiaItem, copiaProduto](Query &q) {
        copiaItem(Grade, &q);
        copiaProduto(&q);
    };
    ProdutoTP->AfterInsert = [copiaProduto](Query &q) { copiaProduto(&q); };
    // Fills only the product's own side; the similar item's four columns are left for the user's
    // choice.
    Similares->AfterInsert = [this, campo, copiaItem](Query &q) {
        campo(&q, "CODFIL").SetValue(FilialTrabalho);
        copiaItem(Grade, &q);
    };
    qr_Nut->OnNewRecord = [this, copiaItem](Query &q) { copiaItem(Grade, &q); };
    qr_Itp->OnNewRecord = [this, campo, copiaItem](Query &q) {
        campo(&q, "CODFIL").SetValue(FilialTrabalho);
        copiaItem(Grade, &q);
    };
    // Removes a row posted with neither a reference nor a quantity. A row with just one of them
    // stays.
    qr_Itp->AfterPost = [campo](Query &q) {
        if (campo(&q, "REFPRO").AsString().isEmpty() && campo(&q, "QTDINS").AsString().isEmpty())
            q.Delete();
    };
    // With the grade tab visible the suggestion belongs to the current grade item. Otherwise, or
    // when the screen gave no callback, division and subdivision are cleared and it applies to the
    // product as a whole.
    qrDin_SugVen->OnNewRecord = [this, campo, copiaProduto](Query &q) {
        copiaProduto(&q);
        if (tela.AbaGradeVisivel && tela.AbaGradeVisivel()) {
            campo(&q, "CODCOR").SetValue(campo(Grade, "CODCOR").Value());
            campo(&q, "CODTAM").SetValue(campo(Grade, "CODTAM").Value());
        } else {
            campo(&q, "CODCOR").Clear();
            campo(&q, "CODTAM").Clear();
        }
        campo(&q, "CODFIL").SetValue(FilialTrabalho);
    };
    // An empty text means that no kind of suggestion has been chosen yet, matching the still empty
    // HABILITA of the new row.
    qrDin_SugVen->AfterInsert = [this](Query &) {
        if (tela.MostraPainelSugestao)
            tela.MostraPainelSugestao(QString());
    };
    // A posted suggestion without HABILITA was never specified, so it is dropped. The IsEmpty test
    // keeps Delete from running on a list without rows.
    qrDin_SugVen->AfterPost = [campo](Query &q) {
        if (!q.IsEmpty() && campo(&q, "HABILITA").AsString().isEmpty())
            q.Delete();
    };
    // The panel follows the current suggestion, not the row that scrolled; an empty suggestion
    // list sends the same empty text as a new row.
    ReferenciaPro->AfterScroll = [this, campo](Query &) {
        if (qrDin_SugVen->Active() && tela.MostraPainelSugestao)
            tela.MostraPainelSugestao(qrDin_SugVen->IsEmpty() ? QString() : campo(qrDin_SugVen, "HABILITA").AsString());
    };
    // REGESP is part of the key of TT_IUF. It comes from the current row of qrUFFIL, so that list
    // should be open and positioned before the insert; if it is closed or empty the column stays
    // unset.
    qrIUF->OnNewRecord = [this, campo, copiaProduto](Query &q) {
        copiaProduto(&q);
        if (qrUFFIL->Active() && !qrUFFIL->IsEmpty())
            campo(&q, "REGESP").SetValue(campo(qrUFFIL, "REGESP").Value());
        campo(&q, "RESICM").SetValue(0);
        campo(&q, "LUCSUB").SetValue(0);
        campo(&q, "SUBTRI").SetValue(u"0"_s);
        campo(&q, "INSAGR").SetValue(u"F"_s);
        campo(&q, "CALSUB").SetValue(u"R"_s);
        campo(&q, "REGESPIMP").SetValue(u"F"_s);
        campo(&q, "REDICM").SetValue(u"T"_s);
        // A locked PERSRV is left as it is, rather than written over the lock as the grade's
        // VALCON is.
        if (!campo(&q, "PERSRV").ReadOnly())
            campo(&q, "PERSRV").SetValue(0);
    };
    qrIFO->AfterInsert = [this, campo, copiaProduto](Query &q) {
        campo(&q, "CODFIL").SetValue(FilialTrabalho);
        copiaProduto(&q);
        // Rates start at 0 instead of null, so a row posted without touching them carries real
        // numbers.
        for (const char *c : {"PERIPI", "PERICM_INT_ORIG", "PERICM_INT_DEST", "PERICM_FOR_DEST", "REDICM", "PERMVA"})
            campo(&q, c).SetValue(0);
        campo(&q, "FLGSUB").SetValue(u"F"_s);
        campo(&q, "ICMTIP").SetValue(u"0"_s);
        campo(&q, "FLGRED_ICM_P_ST").SetValue(u"F"_s);
    };
    // A row without a supplier code is discarded with no message: Cancel drops the edit, and the
    // exception then stops the post that was under way.
    qrIFO->BeforePost = [campo](Query &q) {
        if (campo(&q, "CODFOR").AsString().trimmed().isEmpty()) {
            q.Cancel();
            throw EAbort();
        }
    };
    // Supplies a default filter before the first open, but keeps one that is already set, so the
    // screen can choose the rows first.
    Descontos->BeforeOpen = [](Query &q) {
        if (q.Filter().isEmpty()) {
            q.SetFilter(u"CODFIL = ''"_s);
            q.SetFiltered(true);
        }
    };
    // Gathers both complaints into a single box, separated by a carriage return, so the user
    // learns of every missing field at once. The row's keys are filled only after these checks
    // pass.
    Descontos->BeforePost = [this, campo](Query &q) {
        QString texto;
        if (campo(&q, "DESCON").AsString().isEmpty())
            texto += u"Informe o desconto!\r"_s;
        if (campo(&q, "TIPDES").AsString().isEmpty())
            texto += u"Informe o tipo de desconto!\r"_s;
        if (!texto.isEmpty()) {
            ShowMessageBox(texto, QString(), mb::OK | mb::ICONWARNING);
            throw EAbort();
        }
        // Only a new row takes its keys, and it takes them from the current purchase reference:
        // the discount belongs to that item and supplier, so RefCompra must be on the right row
        // when it is posted. SEQUEN is left to the database.
        if (q.State() == DataSetState::Insert) {
            campo(&q, "CODFIL").SetValue(FilialTrabalho);
            for (const char *c : {"FILMAT", "CODMAT", "CODCOR", "CODTAM", "FILFOR", "CODFOR"})
                campo(&q, c).SetValue(campo(RefCompra, c).Value());
        }
    };
    // The labels are sent only at this moment, so RotulosClasses must be set before CFG is opened.
    CFG->AfterOpen = [this, campo](Query &q) {
        if (tela.RotulosClasses)
            tela.RotulosClasses({campo(&q, "CLASS1").AsString(), campo(&q, "CLASS2").AsString(),
                                 campo(&q, "CLASS3").AsString(), campo(&q, "CLASS4").AsString()});
    };
}
