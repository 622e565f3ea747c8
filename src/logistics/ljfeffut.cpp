#include "logistics/ljfeffut.h"
#include "ui_ljfeffut.h"

#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljusqlad.h"
#include "logistics/ljdeffut.h"
#include "logistics/ljualtent.h"
#include "logistics/ljuendlot.h"
#include "lookups/ljflcpar.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/data/statementresult.h"
#include "platform/exception.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/maskedit.h"
#include "platform/widgets/waitcursor.h"
#include "foundation/ljcitemfiltrodata.h"
#include "shell/ljddomin.h"
#include "shell/ljfprinc.h"
#include "shell/ljfprinc_sessao.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QList>
#include <QMenu>
#include <QMetaType>
#include <QObject>
#include <QPair>
#include <QPalette>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSet>
#include <QShowEvent>
#include <QString>
#include <QStringList>
#include <QTextEdit>
#include <QToolButton>
#include <QVariant>
#include <QWidget>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

TfrmEfetivaEntregaFutura *frmEfetivaEntregaFutura = nullptr;

namespace {

const QString kAviso = u"Aviso"_s;
constexpr int kListaFiliais = 31;
constexpr int kListaTiposEntrega = 82;
// the fields the user may change; every other field of a row is read-only
const QStringList kEditaveis{u"APLICA"_s, u"VIRTUAL"_s, u"ENTREGAR"_s, u"TIPENT"_s, u"ENDERECO"_s, u"NUMLOT"_s};

// The grid's columns: field, width, title ("~" between title lines), read-only, group.
const QStringList kColunas{
    u"VIRTUAL\t6\tReplicar\tF"_s,
    u"APLICA\t6\tAplicar\tF"_s,
    u"CODFIL\t4\tFilial\tT"_s,
    u"DOCUME\t14\tDocumento\tT"_s,
    u"NUMITE\t4\tItem\tT"_s,
    u"NUMPED\t9\tOrçamento\tT"_s,
    u"DATENT\t10\tPrevisão~Entrega\tT"_s,
    u"VLRMOV\t11\tValor do Item\tT"_s,
    u"QTDMOV\t10\tQuantidade~do Item\tT"_s,
    u"QTDFUT\t10\tEntrega~Futura\tT"_s,
    u"QTDJAENT\t10\tQuantidade~já Entregue\tT"_s,
    u"QTDPEN\t10\tQuantidade~Pendente\tT"_s,
    u"ENTREGAR\t10\tQuantidade~a Entregar\tF"_s,
    u"QTDSEP\t10\tQuantidade~Separada\tT"_s,
    u"TIPENT\t14\tTipo de~Entrega\tF"_s,
    u"ENDERECO\t40\tEndereço\tF"_s,
    u"FILCLI\t4\tFilial\tT\tCliente"_s,
    u"CODCLI\t7\tCódigo\tT\tCliente"_s,
    u"NOMCLI\t25\tNome/Razão Social\tT\tCliente"_s,
    u"ULTNOM\t20\tSobrenome/Fantasia\tT\tCliente"_s,
    u"DATHOR\t16\tData da Venda\tT"_s,
    u"NATURE\t8\tNatureza\tT"_s,
    u"APVEND\t12\tVendedor\tT"_s,
    u"VLRNOT\t11\tValor da Nota\tT"_s,
    u"VLRLIQ\t11\tValor Líquido\tT"_s,
    u"REFPRO\t12\tReferência\tT\tProduto"_s,
    u"DESMAT\t25\tDescrição\tT\tProduto"_s,
    u"ESPMAT\t20\tEspecificação\tT\tProduto"_s,
    u"ITEDIV\t10\tDivisão\tT\tProduto"_s,
    u"ITESUB\t10\tSubdivisão\tT\tProduto"_s,
    u"NUMLOT\t12\tLote\tF\tLote"_s,
    u"LOT_CODFOR\t8\tCódigo Fornecedor\tT\tLote"_s,
    u"LOT_NOMFOR\t20\tNome Fornecedor\tT\tLote"_s,
    u"LOT_ULTNOM\t20\tÙltimo Nome Fornecedor\tT\tLote"_s,
    u"LOT_QTDEST\t10\tSaldo Estoque\tT\tLote"_s,
};

// The pending quantity, worked out once per row (three columns show it) by the last step, after
// every join that may leave a row out: only the listed rows' remittances are read.
const QString kPendente = u"K.PENDENTE"_s;

// The search in fenced steps. The rows are found by a statement of its own joining only the
// sale and its customer (read once for a customer's sales), its items, their DAV items and
// DAVs, with every condition of the filters (K); each step after it joins a few lookup tables
// to the rows of the step before. OFFSET 0 keeps each step a subquery the server plans on its
// own, so it orders a handful of joins at a time instead of twenty at once, and a new screen's
// first search does not spend its time planning. Every lookup is by the table's key (at most
// one row), so rows and values are those of one statement joining every table. The value
// columns the split divides are not read here: the save reads them from the rows it locks.
// The columns of K besides those the grid shows (the keys of the lookups).
const QStringList kChavesBusca{
    u"VEN.UFLOJA"_s, u"VEN.CODNAT"_s, u"VEN.FILVEN"_s, u"VEN.CODVEN"_s,
    u"ORC.FILCLI AS ORC_FILCLI"_s, u"ORC.CODCLI AS ORC_CODCLI"_s, u"ORC.FILENT AS ORC_FILENT"_s,
    u"ORC.NUMENT AS ORC_NUMENT"_s,
    u"IOR.CODTAM AS IOR_CODTAM"_s, u"IOR.FILLOT AS IOR_FILLOT"_s, u"IOR.SEQLOT AS IOR_SEQLOT"_s,
};
// The grade, product, colour and size of the item, the seller, the DAV item's size, the batch
// and its supplier, the batch's balance and the sub-stock (none of the last four needed). The
// small tables are read here, on the rows of the first step, so the server reads each once for
// the search (kept in memory or hashed) instead of scanning it again for every row.
const QString kPassoProduto =
    u"SELECT K.*, GRA.REFPRO, GRA.QTDMUL, PRO.DESMAT, PRO.ESPMAT, PRO.USALOT, PRO.VALEST,"
    u" DIV.NOMITE AS ITEDIV, SUB.NOMITE AS ITESUB, VDD.APEUSU AS APVEND, SUB_IOR.FATCON,"
    u" LOT.NUMLOT, LOT.FLGPON, SLT.QTDEST AS LOT_QTDEST, LOT.CODFOR AS LOT_CODFOR,"
    u" VFOR.NOMCLI AS LOT_NOMFOR, VFOR.ULTNOM AS LOT_ULTNOM, MUL.DESMUL"_s;
const QStringList kJuntaProduto{
    u"  JOIN TT_GRA GRA ON GRA.FILMAT = K.FILMAT AND GRA.CODMAT = K.CODMAT AND GRA.CODCOR = K.CODCOR"
    u" AND GRA.CODTAM = K.CODTAM"_s,
    u"  JOIN TT_PRO PRO ON PRO.FILMAT = K.FILMAT AND PRO.CODMAT = K.CODMAT"_s,
    u"  JOIN TT_DIV DIV ON GRA.CODCOR = DIV.CODITE"_s,
    u"  JOIN TT_SUB SUB ON GRA.CODTAM = SUB.CODITE"_s,
    u"  JOIN TT_USU VDD ON VDD.FILUSU = K.FILVEN AND VDD.CODUSU = K.CODVEN"_s,
    u"  JOIN TT_SUB SUB_IOR ON K.IOR_CODTAM = SUB_IOR.CODITE"_s,
    u"  LEFT JOIN TT_LOT LOT ON LOT.CODFIL = K.FILLOT AND LOT.SEQUEN = K.SEQLOT AND LOT.LOTATI = 'T'"_s,
    u"  LEFT JOIN TV_FOR VFOR ON VFOR.FILCLI = LOT.FILFOR AND VFOR.CODCLI = LOT.CODFOR"_s,
    u"  LEFT JOIN TV_SLT SLT ON K.IOR_FILLOT = SLT.FILLOT AND K.IOR_SEQLOT = SLT.SEQLOT AND K.FILRES = SLT.CODFIL"
    u" AND K.CODMUL = SLT.CODMUL"_s,
    u"  LEFT JOIN TD_MUL MUL ON MUL.CODTAB = K.CODMUL"_s,
};
// The nature of the sale, the DAV's delivery address.
const QString kPassoVenda =
    u"SELECT K.*, CASE WHEN K.UFLOJA = 'T' THEN NAT.NATDEN ELSE NAT.NATFOR END AS NATURE, NAT.NATFUD"_s;
const QStringList kJuntaVenda{
    u"  JOIN TD_NAT NAT ON NAT.CODTAB = K.CODNAT"_s,
    u"  JOIN TT_END ENT ON K.ORC_FILCLI = ENT.FILCLI AND K.ORC_CODCLI = ENT.CODCLI AND K.ORC_FILENT = ENT.CODFIL"
    u" AND K.ORC_NUMENT = ENT.NUMEND"_s,
};
// The text of the DAV item's address (NULL when the customer has no such address) and the
// pending quantity, written as expressions over joined rows so the server reads them with the
// rest instead of calling a function per row. The text is what EnderecoCompleto answers. The
// pending quantity of a listed item (neither it nor its sale cancelled) is what was released
// from the future quantity and not delivered yet: its quantity less its future quantity, what
// its live remittances sent and its returns brought back, never below 0; only a sale whose
// nature names a remittance nature (NATFUD) has one. (QtdPendente, what is not delivered yet,
// counts the future quantity in.)
const QString kPassoPendente =
    u"SELECT K.*,"
    u" endereco_texto(EDE.FLGNAC, EDE.ESTRAN, EDE.ENDERE, EDE.NUMERO, EDE.COMPLE, EDE.BAIRRO, EDE.NOMCID,"
    u" EDE.SIGEST, EDE.CODCEP, EDE.CODLOG) AS TEXTO_ENDERECO,"
    u" CASE WHEN K.QTDMOV > 0 AND K.NATFUD IS NOT NULL"
    u" THEN GREATEST(K.QTDMOV - COALESCE(K.QTDFUT,0) - LIG.ENTREGUE - LIG.DEVOLVIDA, 0) ELSE 0 END AS PENDENTE"_s;
const QStringList kJuntaPendente{
    u"  CROSS JOIN LATERAL qtd_ligadas(K.CODFIL, K.SEQUEN, K.NUMITE) LIG"_s,
    u"  LEFT JOIN TT_END EDE ON EDE.FILCLI = K.ORC_FILCLI AND EDE.CODCLI = K.ORC_CODCLI AND EDE.CODFIL = K.FILEND"
    u" AND EDE.NUMEND = K.NUMEND"_s,
};

// The address list of the address editor: every address of the customers of the listed rows'
// DAVs (a customer without one gives an empty row), the text of each distinct address once.
// The text is EnderecoCompleto's, formatted from the joined row (no lookup per address).
const QStringList kEnderecosDasLinhas{
    u"SELECT DISTINCT EDE.FILCLI, EDE.CODCLI, EDE.CODFIL, EDE.NUMEND,"_s,
    u"       CAST(endereco_texto(EDE.FLGNAC, EDE.ESTRAN, EDE.ENDERE, EDE.NUMERO, EDE.COMPLE, EDE.BAIRRO,"_s,
    u"                           EDE.NOMCID, EDE.SIGEST, EDE.CODCEP, EDE.CODLOG) AS VARCHAR(255)) AS ENDERECO"_s,
    u"  FROM UNNEST(CAST(:ORC_CODFIL AS BPCHAR[]), CAST(:ORC_TIPPED AS BPCHAR[]),"_s,
    u"              CAST(:ORC_NUMPED AS BPCHAR[])) AS K(CODFIL, TIPPED, NUMPED)"_s,
    u"  JOIN TT_ORC ORC ON ORC.CODFIL = K.CODFIL AND ORC.TIPPED = K.TIPPED AND ORC.NUMPED = K.NUMPED"_s,
    u"  LEFT JOIN TT_END EDE ON ORC.FILCLI = EDE.FILCLI AND ORC.CODCLI = EDE.CODCLI"_s,
    u" ORDER BY EDE.FILCLI, EDE.CODCLI, EDE.CODFIL, EDE.NUMEND"_s,
};

// The picking rows of the listed sale items.
const QStringList kSeparacaoDasLinhas{
    u"SELECT IVO.FILVOL, IVO.SEQUEN, IVO.SIGNAT, IVO.FILIVE, IVO.SEQIVE, IVO.NUMIVE,"_s,
    u"       CAST('F' AS CHAR(1)) AS ALTERADO, IVO.FLGEST"_s,
    u"  FROM UNNEST(CAST(:CODFIL AS BPCHAR[]), CAST(:SEQUEN AS BPCHAR[]), CAST(:NUMITE AS INTEGER[]))"_s,
    u"       AS K(CODFIL, SEQUEN, NUMITE)"_s,
    u"  JOIN TT_IVO IVO ON IVO.FILIVE = K.CODFIL AND IVO.SEQIVE = K.SEQUEN AND IVO.NUMIVE = K.NUMITE"_s,
    u" ORDER BY IVO.FILIVE, IVO.SEQIVE, IVO.NUMIVE"_s,
};

// A list of values as the text of a PostgreSQL array, each element quoted.
QString ListaArray(const QStringList &valores)
{
    QStringList itens;
    for (QString v : valores)
        itens << u'"' + v.replace(u'\\', u"\\\\"_s).replace(u'"', u"\\\""_s) + u'"';
    return u'{' + itens.join(u',') + u'}';
}

// The distinct values of the columns over the rows of a result, in the order of their first
// row: a list per column, the i-th values of the lists forming the i-th key.
QList<QStringList> ChavesDistintas(const StatementResult &r, const QStringList &colunas)
{
    QList<int> indices;
    for (const QString &c : colunas)
        for (int i = 0; i < r.ColumnCount(); ++i)
            if (r.ColumnName(i).compare(c, Qt::CaseInsensitive) == 0) {
                indices << i;
                break;
            }
    if (indices.size() != colunas.size())
        throw EDatabaseError(u"A pesquisa não trouxe as colunas %1"_s.arg(colunas.join(u", "_s)));
    QList<QStringList> listas(colunas.size());
    QSet<QString> vistas;
    QStringList valores(colunas.size());
    for (int linha = 0; linha < r.RowCount(); ++linha) {
        QString chave;
        for (int k = 0; k < indices.size(); ++k) {
            valores[k] = r.IsNull(linha, indices[k]) ? QString() : r.Value(linha, indices[k]).toString();
            chave += valores[k] + QChar(0x1f);
        }
        if (vistas.contains(chave))
            continue;
        vistas.insert(chave);
        for (int k = 0; k < valores.size(); ++k)
            listas[k] << valores[k];
    }
    return listas;
}

// Hands the built text to the query only when it differs from the query's own: a search with
// the filters of the last one keeps the statement the server prepared for it (and its plan),
// only the bound values change.
void EntregaTexto(Query &q, const TSqlAdd &sql)
{
    if (q.SQL().Lines() != sql.Linhas())
        q.SQL().Assign(sql.Linhas());
}

void CondicoesFixas(TSqlAdd &sql)
{
    sql.Add(u" WHERE 1=1"_s);
    sql.Add(u"   AND VEN.FLGEST <> 'C'"_s);
    sql.Add(u"   AND IOR.TIPENT = '5'"_s);
    sql.Add(u"   AND ORC.TIPPED = 'O'"_s);
    sql.Add(u"   AND IVE.QTDPEN > 0"_s);
    sql.Add(u"   AND IVE.FLGFUT <> 'E'"_s);
    sql.Add(u"   AND IVE.SITMOV <> 'C'"_s);
}

// The title of a grid column in one line.
QString TituloColuna(const QString &campo)
{
    for (const QString &coluna : kColunas)
        if (coluna.section(u'\t', 0, 0) == campo)
            return coluna.section(u'\t', 2, 2).replace(u'~', u' ');
    return campo;
}

// The sale-document screen, when open in the main window.
QWidget *TelaNotas()
{
    if (!frmMenu)
        return nullptr;
    for (QWidget *w : frmMenu->TelasAbertas())
        if (w->objectName().compare(u"FrmConNot"_s, Qt::CaseInsensitive) == 0)
            return w;
    return nullptr;
}

// Shows the sale document of the key in the sale-document screen, opened by its name through the
// main window (created when not open, brought to the front otherwise): its key fields get the
// document's branch, ECF, series and number and its load runs as when the user leaves the
// number (asking first when the document it shows has unsaved changes). False when the screen
// could not be opened or is not one that loads a document.
bool AbreNota(const QString &filial, const QString &ecf, const QString &serie, const QString &numero)
{
    if (!frmMenu)
        return false;
    frmMenu->AbreTela(u"frmConNot"_s);
    QWidget *tela = TelaNotas();
    if (!tela)
        return false;
    auto *edFilial = tela->findChild<QComboBox *>(u"Edfilial"_s);
    auto *cbSerie = tela->findChild<QComboBox *>(u"cb_Serie"_s);
    auto *edEcf = tela->findChild<MaskEdit *>(u"EdECF"_s);
    auto *edNota = tela->findChild<MaskEdit *>(u"Ednota"_s);
    if (!edFilial || !cbSerie || !edEcf || !edNota ||
        tela->metaObject()->indexOfMethod("EdnotaExit(QObject*)") < 0)
        return false;
    DefineValorComboDominio(edFilial, filial);
    cbSerie->setCurrentText(serie);
    edEcf->DefineTexto(ecf);
    edNota->DefineTexto(numero);
    if (!QMetaObject::invokeMethod(tela, "EdnotaExit", Qt::DirectConnection,
                                   Q_ARG(QObject *, nullptr)))
        return false;
    tela->show();
    return true;
}

} // namespace

TfrmEfetivaEntregaFutura::TfrmEfetivaEntregaFutura(QWidget *parent)
    : QWidget(parent), ui(new Ui::TfrmEfetivaEntregaFutura)
{
    ui->setupUi(this);
    setObjectName(u"frmEfetivaEntregaFutura"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    dm_ = dmEfetivaEntregaFutura ? dmEfetivaEntregaFutura : new TdmEfetivaEntregaFutura(this);
    endlot_ = std::make_unique<TEnderecoLoteEntregaFutura>(*dm_->qrDinNotas, *dm_->qrDin_End);
    endlot_->LigaAlteracaoGrade = [this](bool ligado) { regrasLigadas_ = ligado; };
    ui->spFiltros->SetAlign(alLeft);
    PreparaDataEmBranco(ui->DataInicial);
    PreparaDataEmBranco(ui->DataFinal);

    // the sale date filter: one row "Vendas", unticked
    auto *de = new TljItemFiltroData(ui->FiltroData, u"VendasDesde"_s);
    auto *ate = new TljItemFiltroData(ui->FiltroData, u"VendasAte"_s);
    for (TljItemFiltroData *i : {de, ate}) {
        i->SetExpressao(u"VEN.DATHOR"_s);
        i->SetDisplayFormat(u"DD/MM/YYYY"_s);
        i->SetAceitaNulo(true);
        i->SetChecked(false);
    }
    ui->FiltroData->AddRow(u"Vendas"_s, de, ate);

    const auto digitos = [this](int n) {
        return new QRegularExpressionValidator(QRegularExpression(u"[0-9 ]{0,%1}"_s.arg(n)), this);
    };
    ui->edNUMECF->setValidator(digitos(3));
    ui->edNUMNOT->setValidator(digitos(6));

    // the delivery type list the grid's editor offers (its drop-down filtered, the whole list
    // otherwise, so any stored code shows)
    auto *cbTipEnt = new QComboBox(this);
    cbTipEnt->setObjectName(u"cb_TipEnt"_s);
    cbTipEnt->hide();
    auto *cbEnd = new QComboBox(this);
    cbEnd->setObjectName(u"cb_End"_s);
    cbEnd->hide();

    DBGrid *grade = ui->gridEntrega;
    grade->SetDataSet(dm_->qrDinNotas);
    grade->SetTitleLines(3);
    grade->SetSelected(kColunas);
    grade->SetCheckBoxColumn(AjustaNomeBanco(u"VIRTUAL"_s));
    grade->SetCheckBoxColumn(AjustaNomeBanco(u"APLICA"_s));
    grade->SetOnCellColor([](const GridCellInfo &info, GridCellColors &cores) {
        const QString nome = info.fieldName.toUpper();
        const QPalette paleta = QApplication::palette();
        if (nome == u"ENTREGAR"_s || nome == u"TIPENT"_s)
            cores.background = paleta.color(QPalette::ToolTipBase);
        else if (nome == u"ENDERECO"_s || nome == u"NUMLOT"_s)
            cores.background = paleta.color(QPalette::Base);
        else
            cores.background = paleta.color(QPalette::Button);
        cores.foreground = Qt::black;
    });
    grade->OnComboDropDown = [this](const QString &campo) {
        QList<QPair<QString, QVariant>> itens;
        if (campo.toUpper() == u"TIPENT"_s) {
            PreencheComboDominioFiltro(findChild<QComboBox *>(u"cb_TipEnt"_s), kListaTiposEntrega,
                                       u" TIPENT IN ('0','2','3','5','7') "_s);
            QComboBox *c = findChild<QComboBox *>(u"cb_TipEnt"_s);
            for (int i = 0; i < c->count(); ++i)
                itens.append({c->itemText(i), c->itemData(i)});
        } else if (campo.toUpper() == u"ENDERECO"_s) {
            endlot_->cb_EndBeforeDropDown();
            Query &e = *dm_->qrDin_End;
            for (e.First(); !e.Eof(); e.Next())
                itens.append({e.FieldByName(u"ENDERECO"_s).AsString(),
                              QVariant(e.FieldByName(u"CODFIL"_s).AsString() + u'|' +
                                       e.FieldByName(u"NUMEND"_s).AsString())});
            e.SetFiltered(false);
        }
        return itens;
    };
    grade->OnCellWrite = [this](const QString &campo, const QVariant &valor) {
        const QString nome = campo.toUpper();
        if (nome == u"TIPENT"_s)
            cb_TipEntCloseUp(valor.toString());
        else if (nome == u"ENDERECO"_s)
            EscolheEndereco(valor.toString());
        else if (nome == u"ENTREGAR"_s)
            DigitaEntregar(valor);
        else if (nome == u"NUMLOT"_s)
            DefineCampo(nome, valor);
        else
            return false;
        return true;
    };
    grade->SetEditButton(u"NUMLOT"_s, [this] {
        endlot_->db_NUMLOTCustomDlg(true);
        if (dm_->qrDinNotas->Editing())
            dm_->qrDinNotas->Post();
    });
    connect(grade->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { pm_ReplicarPopup(); });

    pm_Replicar = new QMenu(this);
    pm_Replicar->setObjectName(u"pm_Replicar"_s);
    QAction *todos = pm_Replicar->addAction(u"Replicar para Todos"_s);
    todos->setObjectName(u"ReplicaremTodos1"_s);
    QAction *marcados = pm_Replicar->addAction(u"Replicar para marcados"_s);
    marcados->setObjectName(u"Replicarparamarcados1"_s);
    connect(todos, &QAction::triggered, this, [this] { ReplicaremTodos1Click(false); });
    connect(marcados, &QAction::triggered, this, [this] { ReplicaremTodos1Click(true); });
    ui->bt_replicar->setMenu(pm_Replicar);
    ui->bt_replicar->setPopupMode(QToolButton::MenuButtonPopup);
    connect(ui->bt_replicar, &QToolButton::clicked, this, [this] { ReplicaremTodos1Click(false); });
    connect(pm_Replicar, &QMenu::aboutToShow, this, [this] { pm_ReplicarPopup(); });

    for (QCheckBox *c : {ui->CheckBoxPar, ui->ckDocumento, ui->ck_previsao})
        connect(c, &QCheckBox::toggled, this, [this] { Marcacao(); });
    connect(ui->btComboDlgPar, &QToolButton::clicked, this, [this] { BuscaParceiro(QString(), QString()); });
    connect(ui->ComboDlgPar, &QLineEdit::editingFinished, this, [this] { ComboDlgParExit(); });
    connect(ui->edNUMNOT, &QLineEdit::editingFinished, this, [this] { edNUMNOTExit(); });
    connect(ui->edNUMECF, &QLineEdit::editingFinished, this, [this] { edNUMECFExit(); });
    connect(ui->edCODSER, &QLineEdit::editingFinished, this, [this] { edCODSERExit(); });
    connect(ui->btPesquisar, &QToolButton::clicked, this, [this] { btPesquisarClick(); });
    connect(ui->btCancelar, &QToolButton::clicked, this, [this] { btCancelarClick(); });
    connect(ui->btOk, &QToolButton::clicked, this, [this] { btOkClick(); });
    connect(ui->tbInverte, &QToolButton::clicked, this, [this] { tbInverteClick(); });
    connect(ui->tbMarcaTodos, &QToolButton::clicked, this, [this] { tbMarcaTodosClick(); });
    connect(ui->tbDesmarcaTodos, &QToolButton::clicked, this, [this] { tbDesmarcaTodosClick(); });
    connect(ui->tbConsultaNota, &QToolButton::clicked, this, [this] { tbConsultaNotaClick(); });
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    Marcacao();
    AlternaModoEdicao(false);
    if (!frmEfetivaEntregaFutura)
        frmEfetivaEntregaFutura = this;
}

TfrmEfetivaEntregaFutura::~TfrmEfetivaEntregaFutura()
{
    FechaConsultas();
    if (frmEfetivaEntregaFutura == this)
        frmEfetivaEntregaFutura = nullptr;
    delete ui;
}

void TfrmEfetivaEntregaFutura::UsaConexao(Connection &conexao)
{
    FechaConsultas();
    if (dm_ == dmEfetivaEntregaFutura) {
        // a screen of another station keeps its own data
        dm_ = new TdmEfetivaEntregaFutura(this);
        endlot_ = std::make_unique<TEnderecoLoteEntregaFutura>(*dm_->qrDinNotas, *dm_->qrDin_End);
        endlot_->LigaAlteracaoGrade = [this](bool ligado) { regrasLigadas_ = ligado; };
        ui->gridEntrega->SetDataSet(dm_->qrDinNotas);
        ui->gridEntrega->SetSelected(kColunas);
    }
    dm_->UsaConexao(conexao);
    conexao_ = &conexao;
}

QString TfrmEfetivaEntregaFutura::TextoPesquisa() const { return textoPesquisa_; }

void TfrmEfetivaEntregaFutura::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!mostrada_) {
        mostrada_ = true;
        FormShow();
    }
}

void TfrmEfetivaEntregaFutura::FormShow()
{
    PreencheComboDominio(ui->edParFil, kListaFiliais);
    PreencheComboDominio(ui->edCODFIL, kListaFiliais);
    PreencheComboDominio(findChild<QComboBox *>(u"cb_TipEnt"_s), kListaTiposEntrega);
    ui->gridEntrega->SetComboColumn(u"TIPENT"_s, ItensListaDominio(kListaTiposEntrega));
    ui->gridEntrega->SetComboColumn(u"ENDERECO"_s, {});
    ui->ToolBar->setEnabled(false);
    if (DataFinalPeriodo.isValid()) {
        ui->DataInicial->setDate(DataFinalPeriodo);
        ui->DataFinal->setDate(DataFinalPeriodo);
    }
    const RecursosTipoEntrega recursos = RecursosTipoEntrega::DoBanco();
    SubsttFutAtivo = recursos.SubsttFutAtivo;
    IcmsEfetAtivo = recursos.IcmsEfetAtivo;
    AlternaModoEdicao(false);
}

// ---------------------------------------------------------------- filters

void TfrmEfetivaEntregaFutura::Marcacao()
{
    const auto grupo = [](QCheckBox *caixa, const QList<QWidget *> &editores) {
        for (QWidget *w : editores) {
            w->setEnabled(caixa->isChecked());
            PintaFundo(w, caixa->isChecked() ? QApplication::palette().color(QPalette::Base)
                                             : QApplication::palette().color(QPalette::Button));
        }
    };
    grupo(ui->CheckBoxPar, {ui->edParFil, ui->ComboDlgPar, ui->btComboDlgPar});
    grupo(ui->ckDocumento, {ui->edCODFIL, ui->edCODSER, ui->edNUMECF, ui->edNUMNOT});
    grupo(ui->ck_previsao, {ui->DataInicial, ui->DataFinal});
}

void TfrmEfetivaEntregaFutura::BuscaParceiro(const QString &filcli, const QString &codcli)
{
    QString fil = filcli, cod = codcli;
    if (!frmAchaPar || !frmAchaPar->LocalizaParceiro(fil, cod))
        return;
    DefineValorComboDominio(ui->edParFil, fil);
    ui->ComboDlgPar->setText(cod);
    Query &p = *dm_->Parceiro;
    p.Close();
    p.ParamByName(u"FILCLI"_s).SetAsString(fil);
    p.ParamByName(u"CODCLI"_s).SetAsString(cod);
    p.Open();
    ui->DBNOMPAR->setText(p.IsEmpty() ? QString() : p.FieldByName(u"NOMCLI"_s).AsString());
    ui->DNULTNOM->setText(p.IsEmpty() ? QString() : p.FieldByName(u"ULTNOM"_s).AsString());
}

void TfrmEfetivaEntregaFutura::ComboDlgParExit()
{
    if (ui->ComboDlgPar->text().trimmed().isEmpty())
        return;
    // the code as stored, also when the lookup does not answer
    const QString codigo = PreencheEsquerda(ui->ComboDlgPar->text().trimmed(), u' ', 6);
    ui->ComboDlgPar->setText(codigo);
    BuscaParceiro(ValorComboDominio(ui->edParFil), codigo);
}

void TfrmEfetivaEntregaFutura::edNUMNOTExit()
{
    if (!ui->edNUMNOT->text().trimmed().isEmpty())
        ui->edNUMNOT->setText(PreencheEsquerda(ui->edNUMNOT->text().trimmed(), u' ', 6));
}

void TfrmEfetivaEntregaFutura::edNUMECFExit()
{
    if (!ui->edNUMECF->text().trimmed().isEmpty())
        ui->edNUMECF->setText(PreencheEsquerda(ui->edNUMECF->text().trimmed(), u' ', 3));
}

void TfrmEfetivaEntregaFutura::edCODSERExit()
{
    if (!ui->edCODSER->text().trimmed().isEmpty())
        ui->edCODSER->setText(PreencheDireita(ui->edCODSER->text().trimmed().toUpper(), u' ', 2));
}

// ---------------------------------------------------------------- search

void TfrmEfetivaEntregaFutura::btPesquisarClick()
{
    if (!ui->btPesquisar->isEnabled())
        return;
    ConfirmaCelula();
    if (ui->ck_previsao->isChecked()) {
        if (DataEmBranco(ui->DataInicial)) {
            ExibeMensagem(u"Informe data inicial"_s, kAviso, TipoMensagem::Erro);
            ui->DataInicial->setFocus();
            return;
        }
        if (DataEmBranco(ui->DataFinal)) {
            ExibeMensagem(u"Informe data final"_s, kAviso, TipoMensagem::Erro);
            ui->DataFinal->setFocus();
            return;
        }
        if (ui->DataInicial->date() > ui->DataFinal->date()) {
            ExibeMensagem(u"As datas devem estar em ordem cronológica"_s, kAviso, TipoMensagem::Erro);
            ui->DataFinal->setFocus();
            return;
        }
    }

    // the typed values are bound, never pasted into the statement
    QList<std::pair<QString, QString>> parametros;
    QStringList opcionais;
    if (ui->CheckBoxPar->isChecked() && !ValorComboDominio(ui->edParFil).trimmed().isEmpty() &&
        !ui->ComboDlgPar->text().trimmed().isEmpty()) {
        opcionais << u"   AND VEN.FILCLI = :FILCLI   "_s << u"   AND VEN.CODCLI = :CODCLI   "_s;
        parametros.append({u"FILCLI"_s, ValorComboDominio(ui->edParFil)});
        parametros.append({u"CODCLI"_s, ui->ComboDlgPar->text()});
    }
    if (ui->ckDocumento->isChecked()) {
        if (!ValorComboDominio(ui->edCODFIL).isEmpty()) {
            opcionais << u"   AND VEN.CODFIL = :CODFIL   "_s;
            parametros.append({u"CODFIL"_s, ValorComboDominio(ui->edCODFIL)});
        }
        const std::pair<QLineEdit *, QString> campos[] = {
            {ui->edCODSER, u"CODSER"_s}, {ui->edNUMECF, u"NUMECF"_s}, {ui->edNUMNOT, u"NUMNOT"_s}};
        for (const auto &[edit, nome] : campos)
            if (!edit->text().trimmed().isEmpty()) {
                opcionais << u"   AND VEN.%1 = :%1   "_s.arg(nome);
                parametros.append({nome, edit->text()});
            }
    }
    QStringList datas;
    try {
        ui->FiltroData->MontaCondicoes(datas);
    } catch (const Exception &e) {
        ExibeMensagem(e.Message(), kAviso, TipoMensagem::Erro);
        return;
    }
    QString linhaDatas;
    for (const QString &c : datas)
        linhaDatas += u" AND "_s + c + u'\n';
    if (!linhaDatas.isEmpty())
        opcionais << linhaDatas;
    if (ui->ck_previsao->isChecked()) {
        opcionais << u"   AND ORC.DATENT BETWEEN TO_DATE('%1 00:00:00','DD/MM/YYYY HH24:MI:SS')      "_s.arg(
                         ui->DataInicial->date().toString(u"dd/MM/yyyy"_s))
                  << u"                      AND TO_DATE('%1 23:59:59','DD/MM/YYYY HH24:MI:SS')      "_s.arg(
                         ui->DataFinal->date().toString(u"dd/MM/yyyy"_s));
    }
    const auto vincula = [&parametros](Query &q) {
        for (const auto &[nome, valor] : parametros)
            q.ParamByName(nome).SetAsString(valor);
    };

    FechaConsultas();
    Query &q = *dm_->qrDinNotas;
    Query rascunho;
    {
        TSqlAdd sql = TSqlAdd::CreateUni(rascunho, true);
        // the columns of K: of the sale, its customer and the item tables, as the grid shows them
        QStringList base{
            u"IVE.CODFIL"_s, u"IVE.SEQUEN"_s, u"IVE.NUMITE"_s,
            u"VEN.DOCUME"_s, u"VEN.FILCLI"_s, u"VEN.CODCLI"_s, u"CLI.NOMCLI"_s, u"CLI.ULTNOM"_s,
            u"VEN.VLRNOT"_s, u"VEN.VLRLIQ"_s,
            u"VEN.CODSER"_s, u"VEN.NUMECF"_s, u"VEN.NUMNOT"_s, u"VEN.DATHOR"_s,
            u"IVE.VLRMOV"_s, u"IVE.QTDMOV"_s, u"IVE.VLRDES"_s, u"IVE.SIGNAT"_s, u"IVE.QTDFUT"_s,
            u"ORC.NUMPED"_s, u"ORC.DATENT"_s,
            u"IOR.CODFIL AS IOR_CODFIL"_s, u"IOR.TIPPED AS IOR_TIPPED"_s, u"IOR.NUMPED AS IOR_NUMPED"_s,
            u"IOR.NUMITE AS IOR_NUMITE"_s,
            u"IOR.FILRES"_s, u"IOR.CODMUL"_s, u"IOR.QTDITE"_s, u"IOR.VLRCUS"_s, u"IOR.VLRPGT"_s,
            u"IOR.VLRITE AS IOR_VLRITE"_s, u"IOR.TIPENT"_s, u"IOR.FILEND"_s, u"IOR.NUMEND"_s,
            u"IVE.FILMAT"_s, u"IVE.CODMAT"_s, u"IVE.CODCOR"_s, u"IVE.CODTAM"_s, u"IVE.FILLOT"_s, u"IVE.SEQLOT"_s,
            u"IVE.QTDPEN AS OLD_QTDPEN"_s,
        };
        // the grid's columns, read from K and the steps' lookups
        QStringList colunas{
            u"CAST('F' AS CHAR(1)) AS VIRTUAL"_s,
            u"CAST('T' AS CHAR(1)) AS APLICA"_s,
            u"K.CODFIL"_s, u"K.SEQUEN"_s, u"K.NUMITE"_s,
            u"K.DOCUME"_s, u"K.FILCLI"_s, u"K.CODCLI"_s, u"K.VLRNOT"_s, u"K.VLRLIQ"_s,
            u"K.CODSER"_s, u"K.NUMECF"_s, u"K.NUMNOT"_s, u"K.DATHOR"_s,
            u"K.NOMCLI"_s, u"K.ULTNOM"_s, u"K.NATURE"_s, u"K.APVEND"_s, u"K.REFPRO"_s, u"K.QTDMUL"_s,
            u"K.DESMAT"_s, u"K.ESPMAT"_s, u"K.USALOT"_s, u"K.VALEST"_s, u"K.ITEDIV"_s, u"K.ITESUB"_s,
            u"K.VLRMOV"_s, u"K.QTDMOV"_s, u"K.VLRDES"_s, u"K.SIGNAT"_s,
            u"COALESCE(K.QTDFUT,0) AS QTDFUT"_s, u"COALESCE(K.QTDFUT,0) AS OLD_QTDFUT"_s,
            kPendente + u" AS QTDPEN"_s, kPendente + u" AS ENTREGAR"_s,
            u"COALESCE(K.QTDMOV,0) - COALESCE(K.QTDFUT,0) - "_s + kPendente + u" AS QTDJAENT"_s,
            u"COALESCE((SELECT SUM(COALESCE(IVO.CONTEM,0) + COALESCE(IVO.QTDFAL,0)) FROM TT_IVO IVO"
            u" WHERE IVO.FILIVE = K.CODFIL AND IVO.SEQIVE = K.SEQUEN AND IVO.NUMIVE = K.NUMITE"
            u" AND IVO.FLGEST IN ('P','E','O','D') AND IVO.FILIMP IS NULL),0) AS QTDSEP"_s,
            u"K.NUMPED"_s, u"K.DATENT"_s,
            u"K.IOR_CODFIL"_s, u"K.IOR_TIPPED"_s, u"K.IOR_NUMPED"_s, u"K.IOR_NUMITE"_s,
            u"K.FILRES"_s, u"K.CODMUL"_s, u"K.QTDITE"_s, u"K.VLRCUS"_s, u"K.VLRPGT"_s, u"K.IOR_VLRITE"_s,
            u"K.TIPENT"_s, u"K.TIPENT AS OLD_TIPENT"_s,
            u"K.FILEND"_s, u"K.NUMEND"_s, u"K.FILEND AS OLD_FILEND"_s, u"K.NUMEND AS OLD_NUMEND"_s,
            // the customer's address the DAV item names
            u"CAST(K.TEXTO_ENDERECO AS VARCHAR(255)) AS ENDERECO"_s,
            u"K.FILMAT"_s, u"K.CODMAT"_s, u"K.CODCOR"_s, u"K.CODTAM"_s,
            u"K.FATCON"_s, u"CAST('F' AS CHAR(1)) AS CANCELA_ORIGINAL"_s,
            u"K.FILLOT"_s, u"K.SEQLOT"_s, u"K.FILLOT AS OLD_FILLOT"_s, u"K.SEQLOT AS OLD_SEQLOT"_s,
            u"K.NUMLOT"_s, u"K.FLGPON"_s, u"K.LOT_QTDEST"_s,
            u"K.LOT_CODFOR"_s, u"K.LOT_NOMFOR"_s, u"K.LOT_ULTNOM"_s,
            u"K.DESMUL"_s,
            // what the search read, compared by the save
            u"K.QTDMOV AS OLD_QTDMOV"_s, u"K.OLD_QTDPEN"_s, u"K.QTDITE AS OLD_QTDITE"_s,
        };
        sql.Add(u"SELECT "_s + colunas.join(u",\n       "_s));
        sql.Add(u"  FROM ("_s + kPassoPendente);
        sql.Add(u"  FROM ("_s + kPassoVenda);
        sql.Add(u"  FROM ("_s + kPassoProduto);
        sql.Add(u"  FROM (SELECT "_s + (base + kChavesBusca).join(u",\n       "_s));
        sql.Add(u"  FROM TV_VEN VEN"_s);
        sql.Add(u"  JOIN TT_CLI CLI ON CLI.FILCLI = VEN.FILCLI AND CLI.CODCLI = VEN.CODCLI"_s);
        sql.Add(u"  JOIN TT_IVE IVE ON IVE.CODFIL = VEN.CODFIL AND IVE.SEQUEN = VEN.SEQUEN"_s);
        sql.Add(u"  JOIN TT_IOR IOR ON IOR.FILIVE = IVE.CODFIL AND IOR.SEQIVE = IVE.SEQUEN AND IOR.NUMIVE = IVE.NUMITE"_s);
        sql.Add(u"  JOIN TT_ORC ORC ON ORC.CODFIL = IOR.CODFIL AND ORC.NUMPED = IOR.NUMPED AND ORC.TIPPED = IOR.TIPPED"_s);
        CondicoesFixas(sql);
        for (const QString &c : opcionais)
            sql.Add(c);
        sql.Add(u"  OFFSET 0) K"_s);
        for (const QString &c : kJuntaProduto)
            sql.Add(c);
        sql.Add(u"  OFFSET 0) K"_s);
        for (const QString &c : kJuntaVenda)
            sql.Add(c);
        sql.Add(u"  OFFSET 0) K"_s);
        for (const QString &c : kJuntaPendente)
            sql.Add(c);
        sql.Add(u"  OFFSET 0) K"_s);
        sql.Add(ui->cbOrdenacao->currentIndex() == 1 ? u"   ORDER BY K.DATENT, K.DOCUME, K.NUMITE "_s
                                                     : u"   ORDER BY K.DATHOR, K.DOCUME, K.NUMITE "_s);
        EntregaTexto(q, sql);
    }
    textoPesquisa_ = q.SQL().Text();
    vincula(q);
    // The address list and the picking rows of the listed rows, read by their keys: two
    // statements of a fixed text, whatever the filters, sent together while the rows found
    // are loaded.
    Query &e = *dm_->qrDin_End;
    Query &v = *dm_->qrDin_Ivo;
    const auto listas = [&](const StatementResult &r) -> QList<Query *> {
        if (r.RowCount() == 0)
            return {};
        const QList<QStringList> itens = ChavesDistintas(r, {u"CODFIL"_s, u"SEQUEN"_s, u"NUMITE"_s});
        const QList<QStringList> davs = ChavesDistintas(r, {u"IOR_CODFIL"_s, u"IOR_TIPPED"_s, u"IOR_NUMPED"_s});
        // every address of the DAVs' customers, the text of each once
        if (e.SQL().Lines() != kEnderecosDasLinhas)
            e.SQL().Assign(kEnderecosDasLinhas);
        e.ParamByName(u"ORC_CODFIL"_s).SetAsString(ListaArray(davs[0]));
        e.ParamByName(u"ORC_TIPPED"_s).SetAsString(ListaArray(davs[1]));
        e.ParamByName(u"ORC_NUMPED"_s).SetAsString(ListaArray(davs[2]));
        if (v.SQL().Lines() != kSeparacaoDasLinhas)
            v.SQL().Assign(kSeparacaoDasLinhas);
        v.ParamByName(u"CODFIL"_s).SetAsString(ListaArray(itens[0]));
        v.ParamByName(u"SEQUEN"_s).SetAsString(ListaArray(itens[1]));
        v.ParamByName(u"NUMITE"_s).SetAsString(ListaArray(itens[2]));
        return {&e, &v};
    };
    try {
        const WaitCursor espera;
        q.OpenThen(listas);
    } catch (...) {
        FechaConsultas();   // no rows without their lists: the screen stays ready to search
        throw;
    }
    for (int i = 0; i < q.FieldCount(); ++i) {
        Field &f = q.Fields(i);
        f.SetReadOnly(!kEditaveis.contains(f.FieldName(), Qt::CaseInsensitive));
    }
    for (const char *c : {"VLRNOT", "VLRLIQ", "VLRMOV"})
        FormataCampoNumerico(q.FindField(QString::fromLatin1(c)), 12, 2, false, 2);
    for (const char *c : {"OLD_QTDFUT", "QTDPEN", "ENTREGAR", "QTDJAENT", "QTDSEP", "QTDMOV", "QTDFUT", "QTDITE",
                          "LOT_QTDEST"})
        FormataCampoNumerico(q.FindField(QString::fromLatin1(c)), 12, 4, false, 4);
    if (q.IsEmpty()) {
        q.Close();
        ExibeMensagem(u"Nenhuma venda satisfaz a condição"_s, kAviso, TipoMensagem::Informacao);
        return;
    }

    AlternaModoEdicao(true);
    ui->gridEntrega->setEnabled(true);
    ui->gridEntrega->setFocus();
}

// ---------------------------------------------------------------- states

void TfrmEfetivaEntregaFutura::AlternaModoEdicao(bool ligado)
{
    modoEdicao_ = ligado;
    for (QWidget *w : {static_cast<QWidget *>(ui->tbInverte), static_cast<QWidget *>(ui->tbMarcaTodos),
                       static_cast<QWidget *>(ui->tbDesmarcaTodos), static_cast<QWidget *>(ui->btCancelar),
                       static_cast<QWidget *>(ui->btOk), static_cast<QWidget *>(ui->ToolBar)})
        w->setEnabled(ligado);
    ui->btPesquisar->setEnabled(!ligado);
    ui->lpFiltros->setEnabled(true);
    if (gruposFiltro_.isEmpty())
        gruposFiltro_ = ui->lpFiltros->findChildren<QGroupBox *>();
    for (QWidget *w : gruposFiltro_)
        w->setEnabled(!ligado);
    ui->gridEntrega->setEnabled(ligado);
    // While the rows are worked the filter panel starts collapsed, so the grid has the width of
    // the screen and its columns to type into show (its splitter's button shows the panel,
    // F12 and Esc save and abandon); back to the search, it shows again.
    if (ligado && !ui->spFiltros->Recolhido()) {
        ui->spFiltros->Recolhe();
        filtrosRecolhidos_ = ui->spFiltros->Recolhido();
    } else if (!ligado && filtrosRecolhidos_) {
        ui->spFiltros->Restaura();
        filtrosRecolhidos_ = false;
    }
    pm_ReplicarPopup();
}

void TfrmEfetivaEntregaFutura::FechaConsultas()
{
    for (Query *q : {dm_->qrDinNotas, dm_->qrDin_End, dm_->qrDin_Ivo}) {
        q->SetFiltered(false);
        if (q->Active() && q->Editing())
            q->Cancel();
        if (q->Active() && q->CachedUpdates())
            q->CancelUpdates();
        q->Close();
    }
}

void TfrmEfetivaEntregaFutura::ConfirmaCelula()
{
    if (QWidget *foco = QApplication::focusWidget(); foco && isAncestorOf(foco) && foco != ui->gridEntrega &&
                                                    ui->gridEntrega->isAncestorOf(foco))
        ui->gridEntrega->setFocus();
    Query &q = *dm_->qrDinNotas;
    if (q.Active() && q.Editing())
        q.Post();
}

bool TfrmEfetivaEntregaFutura::TemAlteracoes() const
{
    const Query &q = *dm_->qrDinNotas;
    return q.Active() && (q.Editing() || q.UpdatesPending());
}

void TfrmEfetivaEntregaFutura::btCancelarClick()
{
    if (!ui->btCancelar->isEnabled())
        return;
    Query &q = *dm_->qrDinNotas;
    if (q.Active() && (q.Editing() || q.UpdatesPending()) &&
        ExibeMensagem(u"Dados alterados. Deseja abandonar alterações ?"_s, u"Abandono de Alteração"_s,
                      TipoMensagem::Pergunta) != mb::IDYES)
        return;
    FechaConsultas();
    AlternaModoEdicao(false);
}

void TfrmEfetivaEntregaFutura::closeEvent(QCloseEvent *event)
{
    if (TemAlteracoes()) {
        const int r = ExibeMensagem(
            u"Foram alterados dados da efetivação de entrega futura.  Deseja abandonar as alterações?"_s,
            u"Abandono de alteração"_s, TipoMensagem::PerguntaCancelar);
        if (r == mb::IDNO) {
            btOkClick();
            event->ignore();
            return;
        }
        if (r != mb::IDYES) {
            event->ignore();
            return;
        }
    }
    FechaConsultas();
    event->accept();
    QWidget::closeEvent(event);
}

bool TfrmEfetivaEntregaFutura::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !isVisible())
        return QWidget::eventFilter(watched, event);
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || (w != this && !isAncestorOf(w)))
        return QWidget::eventFilter(watched, event);
    const auto *tecla = static_cast<QKeyEvent *>(event);
    switch (tecla->key()) {
    case Qt::Key_F4:
        if (ui->btPesquisar->isEnabled())
            btPesquisarClick();
        return true;
    case Qt::Key_F12:
        if (ui->btOk->isEnabled())
            btOkClick();
        return true;
    case Qt::Key_Escape:
        // a cell being edited takes Esc back
        if (w != ui->gridEntrega && ui->gridEntrega->isAncestorOf(w))
            return QWidget::eventFilter(watched, event);
        if (ui->btCancelar->isEnabled())
            btCancelarClick();
        else if (QWidget *janela = parentWidget(); janela && janela->inherits("QMdiSubWindow"))
            janela->close();
        else
            close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (w == ui->gridEntrega || ui->gridEntrega->isAncestorOf(w) || qobject_cast<QPlainTextEdit *>(w) ||
            qobject_cast<QTextEdit *>(w))
            break;
        focusNextChild();
        return true;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- row rules

void TfrmEfetivaEntregaFutura::DefineCampo(const QString &campo, const QVariant &valor)
{
    Query &q = *dm_->qrDinNotas;
    const bool editando = q.Editing();
    if (!editando)
        q.Edit();
    Field &f = q.FieldByName(campo);
    // a negative quantity becomes 0 (the rules below say so; the field's bounds would refuse it)
    if (f.IsNumeric() && valor.isValid() && !valor.isNull() && valor.toDouble() < 0)
        f.SetValueOverReadOnly(0);
    else
        f.SetValueOverReadOnly(valor);
    gridEntregaFieldChanged(campo);
    if (!editando && q.Editing())
        q.Post();
    ui->gridEntrega->viewport()->update();
}

// What the user typed into "Quantidade a Entregar", as the column's field read it (the grid reads
// every typed text through Field::TextValue, refusing what is no number there): nothing, or a
// number with a decimal point the column holds.
void TfrmEfetivaEntregaFutura::DigitaEntregar(const QVariant &lido)
{
    if (!lido.isValid() || lido.isNull() || lido.toString().trimmed().isEmpty()) {
        DefineCampo(u"ENTREGAR"_s, QVariant());
        return;
    }
    bool ok = false;
    const double quantidade = lido.toString().toDouble(&ok);
    const QString coluna = TituloColuna(u"ENTREGAR"_s);
    if (!ok || !std::isfinite(quantidade)) {
        ExibeMensagem(u"\"%1\" não é uma quantidade válida para a coluna \"%2\"."_s.arg(lido.toString().trimmed(), coluna),
                      kAviso, TipoMensagem::Aviso);
        return;
    }
    const double maximo = dm_->qrDinNotas->FieldByName(u"ENTREGAR"_s).MaxValue();
    if (maximo > 0 && quantidade > maximo) {
        ExibeMensagem(u"A coluna \"%1\" aceita no máximo %2."_s.arg(
                          coluna, QString::number(maximo, 'f', 4).replace(u'.', FormatSettings().DecimalSeparator)),
                      kAviso, TipoMensagem::Aviso);
        return;
    }
    DefineCampo(u"ENTREGAR"_s, quantidade);
}

void TfrmEfetivaEntregaFutura::gridEntregaFieldChanged(const QString &campo)
{
    if (!regrasLigadas_)
        return;
    Query &q = *dm_->qrDinNotas;
    const QString nome = campo.toUpper();
    const auto num = [&q](const char *c) { return q.FieldByName(QString::fromLatin1(c)).AsFloat(); };
    if (nome == u"ENTREGAR"_s) {
        const double qtdmul = num("QTDMUL"), entregar = num("ENTREGAR");
        if (qtdmul > 0 && entregar > 0) {
            const qint64 a = qint64(ArredondaDecimais(entregar * 100, 0));
            const qint64 b = qint64(ArredondaDecimais(qtdmul * 100, 0));
            if (qtdmul > entregar || (b > 0 && a % b > 0)) {
                ExibeMensagem(u"A quantidade inserida deve ser um número múltiplo do número: "_s +
                                  QString::number(qtdmul, 'g', 15).replace(u'.', FormatSettings().DecimalSeparator) + u"."_s,
                              kAviso, TipoMensagem::Aviso);
                DefineCampo(u"ENTREGAR"_s, 0);
                return;
            }
        }
    }
    if (nome == u"ENTREGAR"_s || nome == u"TIPENT"_s) {
        Field &entregarCampo = q.FieldByName(u"ENTREGAR"_s);
        if (entregarCampo.IsNull() || entregarCampo.AsFloat() < 0)
            entregarCampo.SetValueOverReadOnly(0);
        const double entregar = num("ENTREGAR"), qtdmov = num("QTDMOV"), jaent = num("QTDJAENT"),
                     qtdsep = num("QTDSEP");
        const bool futura = q.FieldByName(u"TIPENT"_s).AsString() == u"5"_s;
        const double s = futura ? 0 : qtdsep, e = futura ? 0 : entregar;
        const double qtdfut = ArredondaDecimais(qtdmov - jaent - s - entregar, 4);
        const double qtdpen = ArredondaDecimais(qtdmov - qtdfut - jaent - e, 4);
        q.FieldByName(u"QTDFUT"_s).SetValueOverReadOnly(qtdfut);
        q.FieldByName(u"QTDPEN"_s).SetValueOverReadOnly(qtdpen);
        const bool tudo = qtdfut == 0 && qtdpen == 0 && qtdsep == 0 && jaent == 0;
        q.FieldByName(u"CANCELA_ORIGINAL"_s).SetValueOverReadOnly(tudo ? u"T"_s : u"F"_s);
    }
    if (nome == u"ENDERECO"_s && q.FieldByName(u"ENDERECO"_s).AsString().trimmed().isEmpty())
        endlot_->EnderecoApagado();
    if (nome == u"NUMLOT"_s)
        endlot_->db_NUMLOTCustomDlg(false);
}

void TfrmEfetivaEntregaFutura::cb_TipEntCloseUp(const QString &codigo)
{
    QComboBox *combo = findChild<QComboBox *>(u"cb_TipEnt"_s);
    if (!codigo.trimmed().isEmpty())
        DefineCampo(u"TIPENT"_s, codigo);
    // the whole list again, so any stored code shows
    PreencheComboDominio(combo, kListaTiposEntrega);
    if (dm_->qrDinNotas->FieldByName(u"TIPENT"_s).AsString() == u"7"_s) {
        endlot_->LimpaLote();
        if (dm_->qrDinNotas->Editing())
            dm_->qrDinNotas->Post();
    }
}

void TfrmEfetivaEntregaFutura::EscolheEndereco(const QString &valor)
{
    Query &q = *dm_->qrDinNotas;
    if (valor.trimmed().isEmpty()) {
        DefineCampo(u"ENDERECO"_s, QVariant());
        return;
    }
    Query &e = *dm_->qrDin_End;
    endlot_->cb_EndBeforeDropDown();
    const bool achou = e.Locate(u"CODFIL;NUMEND"_s, {valor.section(u'|', 0, 0), valor.section(u'|', 1).toInt()});
    const QString texto = achou ? e.FieldByName(u"ENDERECO"_s).AsString() : QString();
    if (!achou) {
        e.SetFiltered(false);
        return;
    }
    if (!q.Editing())
        q.Edit();
    q.FieldByName(u"ENDERECO"_s).SetValue(texto);
    endlot_->cb_EndCloseUp(texto);
    if (q.Editing())
        q.Post();
}

// ---------------------------------------------------------------- marks and replicate

void TfrmEfetivaEntregaFutura::MarcaTodos(int modo)
{
    Query &q = *dm_->qrDinNotas;
    if (!q.Active())
        return;
    ConfirmaCelula();
    const int atual = q.RecNo();
    q.DisableControls();
    for (q.First(); !q.Eof(); q.Next()) {
        Field &f = q.FieldByName(u"APLICA"_s);
        const QString novo = modo == 0 ? (f.AsString() == u"T"_s ? u"F"_s : u"T"_s) : (modo == 1 ? u"T"_s : u"F"_s);
        if (f.AsString() == novo)
            continue;
        q.Edit();
        f.SetValue(novo);
        q.Post();
    }
    q.SetRecNo(atual);
    q.EnableControls();
}

void TfrmEfetivaEntregaFutura::tbInverteClick() { MarcaTodos(0); }
void TfrmEfetivaEntregaFutura::tbMarcaTodosClick() { MarcaTodos(1); }
void TfrmEfetivaEntregaFutura::tbDesmarcaTodosClick() { MarcaTodos(2); }

void TfrmEfetivaEntregaFutura::pm_ReplicarPopup()
{
    Field *atual = ui->gridEntrega->SelectedField();
    const bool futura = modoEdicao_ && atual && atual->FieldName().compare(u"QTDFUT"_s, Qt::CaseInsensitive) == 0;
    if (futura) {
        pm_Replicar->actions().at(0)->setText(u"Replicar Entrega Futura p/ Quantidade a Entregar (todos)"_s);
        pm_Replicar->actions().at(1)->setText(u"Replicar Entrega Futura p/ Quantidade a Entregar (marcados)"_s);
    }
    ui->bt_replicar->setEnabled(futura);
}

void TfrmEfetivaEntregaFutura::ReplicaremTodos1Click(bool soMarcados)
{
    Query &q = *dm_->qrDinNotas;
    if (!q.Active())
        return;
    ConfirmaCelula();
    Field *atual = ui->gridEntrega->SelectedField();
    const int linha = q.RecNo();
    q.DisableControls();
    for (q.First(); !q.Eof(); q.Next()) {
        if (soMarcados && q.FieldByName(u"VIRTUAL"_s).AsString() != u"T"_s)
            continue;
        if (!atual || (atual->ReadOnly() && atual->FieldName().compare(u"QTDFUT"_s, Qt::CaseInsensitive) != 0))
            continue;
        if (q.FieldByName(u"TIPENT"_s).AsString() != u"5"_s)
            continue;
        const double soma = q.FieldByName(u"ENTREGAR"_s).AsFloat() + q.FieldByName(u"QTDFUT"_s).AsFloat();
        DefineCampo(u"ENTREGAR"_s, ArredondaDecimais(soma, 4));
    }
    q.SetRecNo(linha);
    q.EnableControls();
    ui->gridEntrega->setFocus();
}

// ---------------------------------------------------------------- the sale document

void TfrmEfetivaEntregaFutura::tbConsultaNotaClick()
{
    ConfirmaCelula();
    if (!TemPermissao(38)) {
        ExibeMensagem(u"Usuário sem permissão 038 - Consultar vendas"_s, kAviso, TipoMensagem::Informacao);
        return;
    }
    Query &q = *dm_->qrDinNotas;
    bool aberta = false;
    if (q.Active() && !q.IsEmpty()) {
        try {
            aberta = AbreNota(q.FieldByName(u"CODFIL"_s).AsString(), q.FieldByName(u"NUMECF"_s).AsString(),
                              q.FieldByName(u"CODSER"_s).AsString(), q.FieldByName(u"NUMNOT"_s).AsString());
        } catch (const std::exception &) {
            aberta = false;
        }
    }
    if (!aberta)
        ExibeMensagem(u"Não foi possível abrir a nota !"_s, u"Erro"_s, TipoMensagem::Erro);
}
