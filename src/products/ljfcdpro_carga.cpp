// TfrmProduto: showing the screen and loading one product, stored or new, into every tab. The
// load runs its steps in a fixed order; each step that belongs to a tab's own work is one of
// the screen's operations and is called in its place. The load only reads: the product row is
// left in edit (or insert) state with its defaults in the cache, nothing is written.
#include "products/ljfcdpro.h"
#include "ui_ljfcdpro.h"

#include "foundation/ljucaminhos.h"
#include "foundation/ljufnger_codigos.h"
#include "foundation/ljufnger_dicionario.h"
#include "foundation/ljufnger_formularios.h"
#include "foundation/ljufnger_dialeto.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_ini.h"
#include "foundation/ljufnger_mensagem.h"
#include "foundation/ljutravacontroles.h"
#include "lookups/ljlocalizadores.h"
#include "platform/answerer.h"
#include "platform/data/connection.h"
#include "platform/data/field.h"
#include "platform/data/query.h"
#include "platform/storedpicture.h"
#include "platform/sysutils.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbgrid.h"
#include "platform/widgets/waitcursor.h"
#include "products/ljdcdpro.h"
#include "products/ljfedihtml.h"
#include "shell/ljddomin.h"
#include "shell/ljfprinc_sessao.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <QVariant>
#include <QWidget>
#include <functional>

using namespace Qt::StringLiterals;

// Fills the product screen from the database and keeps header, datasets and tabs on one product
// key. FormShow prepares the combos, lookups and start pages. CarregaProduto then takes branch and
// code from the header, opens the Produto row, and hands it to novoProduto or carregaGuardado
// before opening the datasets that hang on it. Those datasets live in dm_ and later steps read
// what earlier ones opened, so the order of calls matters. btAchaClick enters the same load after
// finding the key through a grade reference. The remaining handlers edit the open row or show its
// state.
bool TfrmProduto::LinhaInserida = false;

namespace {

const QString kInexistente = u"Código de produto inexistente, verifique."_s;
const QString kAuxiliar = u"O \"Produto Auxiliar de uso interno\" não pode ser alterado."_s;

// A new product's defaults after its key, reference, zeros and creation stamp, in their order
// (ARRTRU's "N" is replaced by "A").
const QList<std::pair<const char *, QVariant>> kPadroesNovo{
    {"DECIMA", u"F"_s}, {"CONTRO", u"F"_s}, {"CLSXYZ", 1},        {"CLSABC", 1},        {"NUMEXT", u"F"_s},
    {"MONTAR", u"F"_s}, {"BRINDE", 0},      {"VALCON", 1},        {"RETCOF", u"T"_s},   {"VALEST", u"T"_s},
    {"ISEPIS", u"F"_s}, {"SUBFED", u"F"_s}, {"ICMFED", u"F"_s},   {"ARRTRU", u"N"_s},   {"ARRTRU", u"A"_s},
    {"IIPTPR", u"T"_s}, {"IMPKIT", u"F"_s}, {"USALOT", u"F"_s},   {"ORIPRO", u"0"_s},   {"CODRGC", 0},
    {"CODIMG", 0},      {"CODFPS", u"00"_s}, {"CODCTR", u"0"_s},  {"SITIPI", u"3"_s},   {"SITPIS", u"01"_s},
    {"SITCOF", u"01"_s}, {"LOTONL", u"F"_s}, {"OBIMEI", u"F"_s},  {"CONFER", u"T"_s},   {"ESTCHE", 0},
    {"FOR060", u"F"_s},
};

// The combos the screen fills from the domain lists when it is shown: name, list, filter.
// The header's branch combo keeps the branch codes the creation put in it.
struct Dominio {
    // Object name that FormShow looks up with findChild; a name with no such combo on the form is
    // skipped without an error.
    const char *combo;
    // Number of the domain list, passed as it is to the fill routines; several combos may share
    // one list, as the rows with 31 do.
    int lista;
    // Null for a whole list, otherwise two parts joined by a bar, CODARQ first and NOMCPO second,
    // which FormShow turns into a condition.
    const char *filtro;
};
// cb_Unidad has to stay in this table: FormShow copies its items into three other unit combos once
// the table has been worked through.
const Dominio kDominios[] = {
    {"EditFilial", 31, nullptr},
    {"cbFILMAR", 31, nullptr},       {"cbFilialMarca", 31, nullptr},   {"cbFilialProduto", 31, nullptr},
    {"DBFILRES", 31, nullptr},       {"cb_filcla", 31, nullptr},       {"DBIFOFILFOR", 31, nullptr},
    {"cbGrade", 22, nullptr},        {"cbDepto", 4, nullptr},          {"cbDepartamento", 4, nullptr},
    {"cbClasse1", 0, nullptr},       {"cbClasse2", 1, nullptr},        {"cbClasse3", 2, nullptr},
    {"cbClasse4", 3, nullptr},       {"cbClass1", 0, nullptr},         {"cbClass2", 1, nullptr},
    {"cbClass3", 2, nullptr},        {"cbClass4", 3, nullptr},         {"cbEtique", 5, nullptr},
    {"cbSaz", 6, nullptr},           {"cb_Unidad", 7, nullptr},        {"cb_lpc", 79, nullptr},
    {"cbCODMOE", 21, nullptr},       {"cbRESIPI", 9, nullptr},         {"cbRESIRR", 11, nullptr},
    {"DBUFUF", 114, nullptr},        {"DBRESICM", 8, nullptr},         {"DBREDESP", 12, nullptr},
    {"DBREDUME", 13, nullptr},       {"DBREDUC1", 16, nullptr},        {"DBREDUC2", 17, nullptr},
    {"cbMUNRESISS", 10, nullptr},    {"DBCODCFP", 76, nullptr},        {"cbMultiploEstoque", 68, nullptr},
    {"cb_SITIPI", 92, nullptr},      {"cb_SITPIS", 93, nullptr},       {"cb_SITCOF", 94, nullptr},
    {"cb_CODENQ", 161, nullptr},     {"DBSITPISCOM", 117, nullptr},    {"DBSITCOFCOM", 118, nullptr},
    {"cbCODSRV", 96, nullptr},       {"cb_Finalidade", 100, nullptr},  {"DBCODANP", 103, nullptr},
    {"cb_origempro", 104, nullptr},  {"DBIFOORIPRO", 104, nullptr},    {"DBCODRGC", 128, nullptr},
    {"cbXYZ", 134, nullptr},         {"cbABC", 133, nullptr},          {"db_CODNIV", 139, nullptr},
    {"DBCODIMG", 151, nullptr},      {"DBESTCHE", 153, "PRO|ESTCHE"},  {"DBEXIISS", 153, "IMU|EXIISS"},
    {"DBNATNFS", 153, "IMU|NATNFS"}, {"DBTRINFS", 153, "IMU|TRINFS"},
    {"DBCODMON", 89, nullptr},
};

// Display formats: the fields of a query, digits and decimals (and the decimals shown at most,
// when more than those always shown).
struct Formato {
    // Names are looked up with FindField, so a name the query lacks is passed over and one list
    // can serve queries with differing columns.
    QStringList campos;
    int digitos, decimais;
    // Left at 0 it means the same as decimais, because Formata takes the larger of the two: {7, 2,
    // 4} shows 2 decimals and up to 4, while {14, 4} shows exactly 4.
    int maximo = 0;
};
void Formata(Query &q, const QList<Formato> &formatos)
{
    // Entries are applied in order, so a field named twice ends with the later format. The quint8
    // casts expect digits and decimals within 0 to 255.
    for (const Formato &f : formatos)
        for (const QString &c : f.campos)
            if (Field *campo = q.FindField(c))
                FormataCampoNumerico(campo, quint8(f.digitos), quint8(f.decimais), true,
                                     quint8(qMax(f.decimais, f.maximo)));
}
// The percentages a new item or price row starts at 0: 2 decimals always, up to the 4 stored.
const QStringList kPercentuaisItem{u"DESIDE"_s, u"DESMAX"_s, u"PERLUC"_s, u"PERCOM"_s, u"MARKUP"_s, u"ALIFRE"_s};

// The location mask as the edit mask of the fields; a mask the reader refuses is dropped.
void AplicaMascaraLocal(Query &q, const QString &mascara, const QStringList &campos)
{
    // With no mask configured the fields keep the edit mask they already have, unlike a refused
    // mask, which clears it.
    if (mascara.isEmpty())
        return;
    // The mask is tried once before the fields are touched, so the listed fields get the same
    // outcome: the mask or none.
    bool aceita = true;
    try {
        // A mask that parses to no items counts as refused, just like one that makes the reader
        // throw.
        aceita = !ReadEditMask(mascara).items.isEmpty();
    } catch (const std::exception &) {
        aceita = false;
    }
    // An empty string is set on refusal, so a mask left from an earlier call does not stay on the
    // field.
    for (const QString &c : campos)
        if (Field *f = q.FindField(c))
            f->SetEditMask(aceita ? mascara : QString());
}

// The picture file a domain table keeps for a code (the statement's one column); empty when
// the code is not a number or has no row.
QString ArquivoDaTabela(const QString &sql, const QString &codigo)
{
    // toInt reports failure for empty text too, so a null or blank code returns here without a
    // trip to the server; " 12 " is trimmed and searched as 12.
    bool numero = false;
    const int valor = codigo.trimmed().toInt(&numero);
    if (!numero)
        return {};
    // A local query on the shared connection, so the lookup disturbs none of the dm_ datasets that
    // may be open on a row.
    Query q(&SharedDatabase());
    q.SQL().SetText(sql);
    // The statement passed in must carry a CODTAB parameter and select the file name as its first
    // column.
    q.ParamByName(u"CODTAB"_s).SetAsInteger(valor);
    q.Open();
    return q.IsEmpty() ? QString() : q.Fields(0).AsString();
}

} // namespace

// ---------------------------------------------------------------- showing the screen

void TfrmProduto::FormShow()
{
    // The flag is static and outlives a single showing, so it is reset here before the lists are
    // filled.
    LinhaInserida = false;
    for (const Dominio &d : kDominios) {
        auto *combo = findChild<QComboBox *>(QString::fromLatin1(d.combo));
        if (!combo)
            continue;
        if (!d.filtro) {
            PreencheComboDominio(combo, d.lista);
            continue;
        }
        // For example "PRO|ESTCHE" gives CODARQ = 'PRO' AND NOMCPO = 'ESTCHE'. A filter without
        // the bar would leave partes.at(1) out of range.
        const QStringList partes = QString::fromLatin1(d.filtro).split(u'|');
        PreencheComboDominioFiltro(combo, d.lista,
                                   u"CODARQ = "_s + QuotedStr(partes.at(0)) + u" AND NOMCPO = "_s + QuotedStr(partes.at(1)));
    }
    // Runs after the domain loop because it copies cb_Unidad as just filled, text and data
    // together, instead of reading the same list from the database three more times.
    for (const char *nome : {"cb_Unifor", "cbUniEmb", "cbUniApl"})
        if (auto *destino = findChild<QComboBox *>(QString::fromLatin1(nome))) {
            destino->clear();
            for (int i = 0; i < ui->cb_Unidad->count(); ++i)
                destino->addItem(ui->cb_Unidad->itemText(i), ui->cb_Unidad->itemData(i));
        }
    if (auto *lucsub = findChild<QComboBox *>(u"DBLUCSUB"_s))
        PreencheMargens(lucsub);
    PreencheUFOrigem();

    // Closed before opening so that each showing reads the rows again; an open dataset would keep
    // its old ones.
    Query &ctr = *dm_->CTR;
    ctr.Close();
    ctr.Open();
    ui->cbCTR->clear();
    // The item text joins description and code with a tab, while the integer code travels as item
    // data for lookups that should not depend on the text.
    for (ctr.First(); !ctr.Eof(); ctr.Next())
        ui->cbCTR->AddItem(ctr.FieldByName(u"DESCTR"_s).AsString() + u'\t' + ctr.FieldByName(u"CODTAB"_s).AsString(),
                           ctr.FieldByName(u"CODTAB"_s).AsInteger());
    // The rows now live in the combo, so the dataset is released; novoProduto opens it again for a
    // new product.
    ctr.Close();

    MontaMenuDesativacao();
    ui->lb_Desativa->clear();

    // Widens the popup to its longest entry plus 8 pixels, so names wider than the closed combo
    // can be read. It has to follow the fill, since the hint is measured from the items.
    ui->EditFilial->view()->setMinimumWidth(ui->EditFilial->view()->sizeHintForColumn(0) + 8);
    // Also after the fill: the working branch can only be matched against items that are already
    // in the combo.
    ui->EditFilial->setCurrentText(FilialTrabalho);
    mostraPagina(ui->pcGeral, ui->tsProduto);
    mostraPagina(ui->pcGrade, ui->tsItens);
    mostraPagina(ui->pcProduto, ui->tsCaracteristicas);
    DefineEdicao(false);

    // Closed and reopened at each showing, so changes made elsewhere since the last one are picked
    // up.
    for (Query *q : {dm_->qrUFFIL, dm_->qrCIDFIL, dm_->qr_Mon}) {
        q->Close();
        q->Open();
    }
    CarregaNomeClassificacao();
    // The current setting is the default of the read, so an ini file without the key leaves it
    // unchanged. It is applied before OcultaItensInativos is called.
    DefineOcultarGrade(IniFile(ArquivoIni()).ReadBool(u"PRODUTOS"_s, u"OcultarGrade"_s, OcultarGrade()));
    OcultaItensInativos();
}

// ---------------------------------------------------------------- loading a product

void TfrmProduto::CarregaProduto(bool novo)
{
    // A product already open for editing is kept: going on would reopen Produto and drop the
    // changes still in its cache. FormShow sets this state to false, and a completed load sets it
    // to true.
    if (edicao_)
        return;
    passosCarga_.clear();
    WaitCursor espera;
    Query &produto = *dm_->Produto;

    passo(u"limpa"_s);
    // State kept for the previous product is dropped before the early returns below, so it is gone
    // even when the new load stops at an empty code.
    refVendaOferecida_.reset();
    refVendaEsvaziada_ = false;
    personalizadoProduto_ = personalizadoGrade_ = false;
    subdivisaoSaldo_ = false;
    QString codigo = ui->EditCodigo->text().trimmed();
    textoHTML_.clear();
    textoHTMLLido_.clear();
    // Reopened ahead of the empty-code return, because the auxiliary check, the price decimals and
    // the colours further on read CFG without opening it.
    dm_->CFG->Close();
    dm_->CFG->Open();
    if (codigo.isEmpty())
        return;

    const QString filmat = ui->EditFilial->currentText().trimmed();
    passo(u"auxiliar"_s);
    // Both halves of the key must match, compared trimmed because stored codes are padded. A
    // configuration without rows disables the check.
    if (!dm_->CFG->IsEmpty() && filmat == dm_->CFG->FieldByName(u"FILMAT_AUX"_s).AsString().trimmed()
        && codigo == dm_->CFG->FieldByName(u"CODMAT_AUX"_s).AsString().trimmed()) {
        ExibeMensagem(kAuxiliar, u"Aviso"_s, TipoMensagem::Informacao);
        ui->EditCodigo->setFocus();
        return;
    }

    // CODMAT is stored right-aligned in five positions: "12" becomes three spaces and "12", while
    // a code of five or more characters is left as it is. The queries compare against this padded
    // form.
    const QString codmat = codigo.rightJustified(5, u' ');
    ui->ck_ModeloParaNCM->setChecked(false);
    ui->ck_AplicarParaNCM->setChecked(false);

    passo(u"Produto"_s);
    // Opened for a new product as well, since novoProduto inserts into this dataset and the
    // formats below are set on its fields.
    dm_->AbreParaProduto(produto, filmat, codmat);
    Formata(produto, {{{u"VALCON"_s}, 14, 4},
                      {{u"DESECO"_s, u"VENPIS"_s, u"VENCOF"_s}, 5, 2},
                      {{u"VLRPIS"_s, u"VLRCOF"_s}, 15, 5},
                      {{u"VENPISIMP"_s, u"VENCOFIMP"_s}, 6, 4},
                      {{u"PER_II"_s}, 5, 2}});

    passo(u"OcultaItensInativos"_s);
    // Cleared for both paths; novoProduto sets it again, so after a load it is true just for an
    // inserted row.
    LinhaInserida = false;
    OcultaItensInativos();

    if (novo) {
        passo(u"novo"_s);
        novoProduto(filmat, codmat);
    } else {
        passo(u"guardado"_s);
        // On failure the load ends with the user already told, before the row is put in edit state
        // and before the grade and the lists are opened.
        if (!carregaGuardado(filmat, codmat))
            return;
    }

    passo(u"padroes"_s);
    // A new row is already in insert state. A stored one must enter edit state here, because the
    // steps that follow write defaults into its fields.
    if (!produto.Editing())
        produto.Edit();
    // Only nulls are filled, so a stored "F" in RETCOF survives. For a new product the default
    // list has already set three of the four, leaving BALSIM to this loop.
    for (const char *c : {"RETCOF", "BALSIM", "ISEPIS", "SUBFED"}) {
        Field &f = produto.FieldByName(QString::fromLatin1(c));
        if (f.IsNull())
            f.SetAsString(QString::fromLatin1(c) == u"RETCOF"_s ? u"T"_s : u"F"_s);
    }
    DBUSALOTClick();

    passo(u"Filial"_s);
    dm_->Filial->Close();
    dm_->Filial->ParamByName(u"FILMAT"_s).SetAsString(filmat);
    dm_->Filial->Open();

    passo(u"Grade"_s);
    // The unit-change handling is off while the grade opens, so values arriving from the database
    // are not taken for a change made by the user.
    ligaMudancaUnidade(false);
    {
        // The guard turns it back on when the block ends, also if opening the grade throws.
        const auto religa = qScopeGuard([this] { ligaMudancaUnidade(true); });
        dm_->AbreParaProduto(*dm_->Grade, filmat, codmat);
        CarregaReferenciasGrade();
        // Without grade rows the grade code is reset: "0" for a new product or one with BALSIM
        // "T", null otherwise. A stored product with CODGRA 3, BALSIM "F" and no items ends with
        // null. BALSIM cannot be null here, since the defaults step filled it.
        if (dm_->Grade->IsEmpty()) {
            Field &codgra = produto.FieldByName(u"CODGRA"_s);
            if (novo || produto.FieldByName(u"BALSIM"_s).AsString() == u"T"_s)
                codgra.SetAsString(u"0"_s);
            else
                codgra.Clear();
        }
        CarregaDescricaoClassificacao(produto.FieldByName(u"FILCLA"_s).AsString(),
                                      produto.FieldByName(u"SEQCLA"_s).AsString());
    }

    passo(u"formatosGrade"_s);
    formataGrade();
    passo(u"cbGradeCloseUp"_s);
    cbGradeCloseUp(nullptr);
    cbTIPMPBCloseUp();

    passo(u"listas"_s);
    // Needs the grade already open: the keys of two of the lists come from its current row.
    abreListas(filmat, codmat);
    // the discount rows follow the purchase reference the list opened on
    ICMRowChanged();
    // Must follow abreListas, which opens Preco and gives it the dictionary formats that this call
    // then refines.
    formataPrecos();
    passo(u"cores"_s);
    coresCarga();
    passo(u"estoque"_s);
    abreEstoqueCustos(filmat, codmat);

    passo(u"Bloqueia"_s);
    for (int grupo : {0, 1, 3, 4, 2, 5})
        Bloqueia(true, grupo);
    formataReferenciasCompra();
    passo(u"cbTipoChange"_s);
    cbTipoChange();

    passo(u"CarregaPersonalizadoGrade"_s);
    CarregaPersonalizadoGrade();
    CarregaPersonalizadoProduto();
    passo(u"CarregaSugestoesVenda"_s);
    CarregaSugestoesVenda();
    produtosControlados();
    passo(u"impostos"_s);
    CarregaImpostosEstaduais();
    CarregaImpostosMunicipais();
    CarregaImpostosFornecedor();
    CarregaModeloNCM();

    passo(u"situacao"_s);
    tsImpostosComplementoShow();
    MostraSituacao();
    textoTipoGrade_.clear();
    TravaCabecalho(false);
    DefineEdicao(true);
    // Without the right to change, the loaded product is shown but its panel is locked.
    // ProdutoNovo is the screen's own flag, not the novo argument, so callers must have set it
    // before the load.
    if (!podeAlterar_ && !ProdutoNovo)
        TravaControles(ui->pnlPai, TravaModo::Trava);
    passo(u"MostraServico"_s);
    MostraServico();
}

void TfrmProduto::novoProduto(const QString &filmat, const QString &codmat)
{
    Query &p = *dm_->Produto;
    // Set before Insert, so whatever the insertion triggers already sees the row as new.
    LinhaInserida = true;
    p.Insert();
    const auto texto = [&p](const char *c, const QString &v) { p.FieldByName(QString::fromLatin1(c)).SetAsString(v); };
    const auto inteiro = [&p](const char *c, int v) { p.FieldByName(QString::fromLatin1(c)).SetAsInteger(v); };
    // The key keeps its padding while REFBAS uses the trimmed code: branch "1" with code "12"
    // gives the reference "112".
    texto("FILMAT", filmat);
    texto("CODMAT", codmat);
    texto("REFBAS", filmat + codmat.trimmed());
    for (const char *c : {"UNIDAD", "DEPART", "UNIFOR", "TIPPRO", "ETIQUE", "CLASS1", "CLASS2", "CLASS3", "CLASS4", "CODGRA"})
        texto(c, u"0"_s);
    texto("ENTREG", u"F"_s);
    // a new product is registered today, as the server counts days: its "Cadastro" shows it
    const QDateTime agora = DataHoraServidor();
    // Both stamps take the same reading of the server clock, so they are equal on a new product.
    p.FieldByName(u"ATU_EM"_s).SetAsDateTime(agora);
    p.FieldByName(u"DATCAD"_s).SetAsDateTime(agora);
    // Applied in list order, so of two entries for one column the later wins. The variant types
    // matter: the columns receive text or an integer just as the list states it.
    for (const auto &[coluna, valor] : kPadroesNovo)
        p.FieldByName(QString::fromLatin1(coluna)).SetValue(valor);
    // A new product does not pass through mostraContas, so the accounts shown for the previous one
    // are cleared here.
    ui->DBVENEST->setCurrentIndex(-1);
    ui->DBCOMEST->setCurrentIndex(-1);
    ui->db_ARRTRU->SetValue(u"A"_s);
    dm_->CTR->Close();
    dm_->CTR->Open();
    inteiro("CODSAZ", 0);
    // The pictures of the previous product are removed at once; repaint draws without waiting for
    // the event loop, which the running load holds up.
    for (QLabel *imagem : {ui->imIMGPRO, ui->imIMGDEP, ui->imCODIMG}) {
        imagem->clear();
        imagem->repaint();
    }
    // Read back from the row rather than assumed, so this member and CODGRA agree on both load
    // paths.
    codigoGrade_ = p.FieldByName(u"CODGRA"_s).AsInteger();
    mostraPagina(ui->pcFoto, ui->tsFoto1);
    LimpaNavegador();
}

bool TfrmProduto::carregaGuardado(const QString &filmat, const QString &codmat)
{
    Query &p = *dm_->Produto;
    // Signals are blocked so that selecting the stored value does not run the combo's change
    // handling. An empty FLGSER is shown as "N".
    if (!p.IsEmpty() && p.FieldByName(u"TIPPRO"_s).AsString() == u"1"_s) {
        const QSignalBlocker bloqueio(ui->cbServico);
        const QString flgser = p.FieldByName(u"FLGSER"_s).AsString();
        ui->cbServico->setCurrentIndex(ui->cbServico->findData(flgser.isEmpty() ? u"N"_s : flgser));
    }
    cbTipoCloseUp();
    // Stays false when there is no row, and toInt sets it false for an empty or non-numeric
    // CODGRA, so these cases share the same message and stop the load.
    bool inteiro = false;
    const int grade = p.IsEmpty() ? 0 : p.FieldByName(u"CODGRA"_s).AsString().trimmed().toInt(&inteiro);
    if (!inteiro) {
        ShowMessageBox(kInexistente, QString(), mb::OK);
        DefineEdicao(false);
        return false;
    }
    codigoGrade_ = grade;
    // Pictures come before the choice of photo page below, which looks at what the labels ended up
    // holding.
    carregaImagens();
    carregaTextoHTML(filmat, codmat);
    // Keeps the text as it was read, next to the working copy, so it can only be taken after
    // carregaTextoHTML has run.
    textoHTMLLido_ = textoHTML_;
    // The second page is chosen only when the product has no picture of its own and the department
    // has one; in the other three combinations the first page shows.
    mostraPagina(ui->pcFoto, ui->imIMGPRO->pixmap().isNull() && !ui->imIMGDEP->pixmap().isNull() ? ui->tsFoto2
                                                                                                   : ui->tsFoto1);
    mostraContas();
    return true;
}

void TfrmProduto::carregaImagem(QWidget *imagem, const QString &arquivo)
{
    // The cast is unchecked, so callers must pass a QLabel.
    auto *rotulo = static_cast<QLabel *>(imagem);
    rotulo->clear();
    const QString local = MapStoredPathOrEmpty(arquivo);
    // A path that maps to nothing, a missing file or an unreadable picture leaves the label empty,
    // since it was cleared first; none of these stops the load.
    if (!local.isEmpty() && QFile::exists(local)) {
        const QPixmap figura = QPixmap::fromImage(storedpicture::ReadFile(local));
        // The picture fits a box of at least 160 by 120: a label of 100 by 200 gives a box of 160
        // by 200. This keeps the picture visible when the label has hardly any size yet.
        if (!figura.isNull())
            rotulo->setPixmap(figura.scaled(rotulo->size().expandedTo(QSize(160, 120)), Qt::KeepAspectRatio));
    }
    rotulo->repaint();
}

void TfrmProduto::carregaImagens()
{
    Query &p = *dm_->Produto;
    // The product row holds its own file name, while the other two rows hold codes whose file name
    // is looked up in a domain table.
    carregaImagem(ui->imIMGPRO, p.FieldByName(u"NOMIMG"_s).AsString());
    carregaImagem(ui->imIMGDEP, ImagemDepartamento(p.FieldByName(u"DEPART"_s).AsString()));
    carregaImagem(ui->imCODIMG, NomeImagemGrupo(p.FieldByName(u"CODIMG"_s).AsString()));
}

void TfrmProduto::carregaTextoHTML(const QString &filmat, const QString &codmat)
{
    QString texto;
    // Database type 1 reads the text through its own statement with a cast; the other types take
    // DESDET from the Produto row already open.
    if (TipoBanco() == 1) {
        // read as stored, the key bound so every load runs the same statement
        static const QStringList kTexto{
            u"SELECT CAST(PRO.DESDET AS TEXT) AS DESDET"_s,
            u"  FROM TT_PRO PRO"_s, u" WHERE PRO.FILMAT = :FILMAT"_s, u"   AND PRO.CODMAT = :CODMAT"_s};
        Query &q = *dm_->qrUsoGeral;
        q.Close();
        // This query is shared, so its text may belong to another use. It is assigned only when
        // different, which spares setting up the same statement at each load.
        if (q.SQL().Lines() != kTexto)
            q.SQL().Assign(kTexto);
        q.ParamByName(u"FILMAT"_s).SetAsString(filmat);
        q.ParamByName(u"CODMAT"_s).SetAsString(codmat);
        q.Open();
        texto = q.IsEmpty() ? QString() : q.FieldByName(u"DESDET"_s).AsString();
        // Closed at once, as the text has been copied and the query is there for other uses.
        q.Close();
    } else {
        texto = dm_->Produto->FieldByName(u"DESDET"_s).AsString();
    }
    DefineTextoHTML(texto);
    TfrmEditorHTML::MostraHTML(ui->wb_Browser, texto);
}

void TfrmProduto::mostraContas()
{
    Query &p = *dm_->Produto;
    // The suffix completes the three field names, as in FILCTA_VENEST, so both accounts run
    // through the same code.
    const struct {
        const char *sufixo;
        Query *contas;
        QComboBox *combo;
    } contas[] = {{"VENEST", dm_->qr_CTA_VENEST, ui->DBVENEST}, {"COMEST", dm_->qr_CTA_COMEST, ui->DBCOMEST}};
    for (const auto &c : contas) {
        // Cleared before the checks, so a product without an account does not show the one of the
        // product loaded before.
        c.combo->setCurrentIndex(-1);
        c.combo->setEditText(QString());
        const QString s = QString::fromLatin1(c.sufixo);
        const QString fil = p.FieldByName(u"FILCTA_"_s + s).AsString(), seq = p.FieldByName(u"SEQCTA_"_s + s).AsString(),
                      tip = p.FieldByName(u"TIPCTA_"_s + s).AsString();
        // An account is identified by branch, sequence and type together; with one part missing
        // there is nothing to search and the combo stays blank.
        if (fil.isEmpty() || seq.isEmpty() || tip.isEmpty())
            continue;
        // Opened on first need and then left open, so later products search the same rows without
        // another read.
        if (!c.contas->Active())
            c.contas->Open();
        if (c.contas->Locate(u"CODFIL;SEQUEN;TIPCTA"_s, {fil, seq, tip})) {
            const QString titulo = c.contas->FieldByName(u"TITULO"_s).AsString();
            // The title is added when the combo lacks it, since a combo that is not editable can
            // only select text it contains.
            if (c.combo->findText(titulo) < 0)
                c.combo->addItem(titulo);
            c.combo->setCurrentText(titulo);
        }
    }
}

void TfrmProduto::formataGrade()
{
    Query &g = *dm_->Grade;
    // The dictionary formats go first, so the explicit ones below prevail where both name a field.
    FormataCamposDicionario(g, u"GRA"_s, u"NOMCPO"_s);
    Formata(g, {{{u"VALCON"_s, u"CUSFRE"_s}, 14, 4},
                {{u"DACCUS"_s, u"ICMCUS"_s}, 5, 2},
                {{u"VOLUME"_s}, 15, 5},
                {{u"IPICUS"_s}, 5, 2},
                {{u"AFICUS"_s, u"OUTCUS"_s}, 12, 2},
                {{u"PERFRE"_s}, 5, 2},
                {{u"VLRFRE"_s}, 12, 2},
                {{u"ULTBAS"_s}, 5, 2},
                {{u"MVACOM"_s, u"PREFIS"_s}, 12, 2},
                {{u"ALTURA"_s, u"LARGUR"_s, u"PROFUN"_s}, 10, 2},
                {{u"PTOQTD"_s, u"PESLIQ"_s, u"PESBRU"_s}, 14, 4},
                {{u"BALTAR"_s}, 7, 4},
                {{u"QTDMUL"_s}, 7, 2},
                {{u"PERIND"_s}, 5, 2},
                {{u"MAXPAR"_s}, 3, 0},
                // what a new item starts at 0 shows as the value stored will
                {kPercentuaisItem, 7, 2, 4},
                {{u"MINQTD"_s, u"QTDREP"_s, u"QTDEMB"_s, u"CONAPL"_s, u"PRECOM"_s, u"CUSREP"_s}, 14, 4},
                {{u"TEMREP"_s}, 7, 2}});
    AplicaMascaraLocal(g, mascaraLocal_, {u"LOCALI"_s});
}

void TfrmProduto::abreListas(const QString &filmat, const QString &codmat)
{
    // the ten lists of the product go to the server in one request
    TdmProduto &d = *dm_;
    const QList<Query *> listas{d.Kit, d.PxF, d.qr_Nut, d.qr_Itp, d.Marca, d.RefCompra, d.Descontos, d.D_EAN,
                                d.RefVenda, d.Preco};
    // The lists are closed before their parameters change, so that the joint opening reads them
    // for the new key.
    for (Query *q : listas)
        q->Close();
    const auto chave = [](Query *q, const QString &fil, const QString &cod) {
        q->ParamByName(u"FILMAT"_s).SetAsString(fil);
        q->ParamByName(u"CODMAT"_s).SetAsString(cod);
    };
    for (Query *q : {d.Kit, d.PxF, d.RefCompra, d.Descontos, d.RefVenda, d.Preco})
        chave(q, filmat, codmat);
    // the nutrition and production-index rows by the key the current grade row carries: a
    // product without grade items shows none
    const QString filGrade = d.Grade->IsEmpty() ? QString() : d.Grade->FieldByName(u"FILMAT"_s).AsString();
    const QString codGrade = d.Grade->IsEmpty() ? QString() : d.Grade->FieldByName(u"CODMAT"_s).AsString();
    chave(d.qr_Nut, filGrade, codGrade);
    chave(d.qr_Itp, filGrade, codGrade);
    // Marca is keyed by the brand fields of the Produto row, not by the product key, so that row
    // must be loaded first.
    d.Marca->ParamByName(u"FILMAR"_s).SetAsString(d.Produto->FieldByName(u"FILMAR"_s).AsString());
    d.Marca->ParamByName(u"CODMAR"_s).SetAsString(d.Produto->FieldByName(u"CODMAR"_s).AsString());
    Query::OpenTogether(listas);
    // the purchase data tab follows the suppliers just read (the grade's rule ran before them)
    d.PxFAfterInsert();

    FormataCamposDicionario(*d.Kit, u"KIT"_s, u"NOMCPO"_s);
    Formata(*d.PxF, {{{u"OUTCUS"_s}, 12, 2},
                     {{u"DACCUS"_s, u"AFICUS"_s, u"PERICM"_s, u"PERIPI"_s, u"ICMCUS"_s, u"IPICUS"_s, u"ORDPED"_s}, 5, 2},
                     {{u"PRECOM"_s, u"VLRFRE"_s}, 12, 2},
                     {{u"PERFRE"_s, u"ALIFRE"_s}, 5, 2},
                     {{u"ULTBAS"_s, u"MVACOM"_s}, 12, 2},
                     {{u"DACSIM"_s}, 5, 2},
                     {{u"PRESIM"_s, u"PRELIQ"_s, u"FRESIM"_s}, 12, 2}});
    Formata(*d.qr_Nut, {{{u"VALCAL"_s, u"VALCAR"_s, u"VALPRO"_s, u"VALGOR"_s, u"VALSAT"_s, u"VALCOL"_s, u"VALFIB"_s,
                          u"VALCIO"_s, u"VALSOD"_s},
                         5,
                         2},
                        {{u"VALFER"_s}, 5, 1},
                        {{u"PERCAL"_s, u"PERCAR"_s, u"PERPRO"_s, u"PERGOR"_s, u"PERSAT"_s, u"PERCOL"_s, u"PERFIB"_s,
                          u"PERCIO"_s, u"PERFER"_s, u"PERSOD"_s},
                         4,
                         2}});
    Formata(*d.qr_Itp, {{{u"QTDINS"_s}, 12, 4}});
    // These columns of the production-index rows are made read-only; FindField lets the loop pass
    // when one is absent.
    for (const char *c : {"DESMAT", "DESCOR", "DESTAM"})
        if (Field *f = d.qr_Itp->FindField(QString::fromLatin1(c)))
            f->SetReadOnly(true);
    FormataCamposDicionario(*d.Preco, u"PRE"_s, u"NOMCPO"_s);
}

void TfrmProduto::formataPrecos()
{
    Query &p = *dm_->Produto;
    // This writes into the Produto row, so it relies on the load having put the row in edit or
    // insert state.
    if (p.FieldByName(u"SUGSER"_s).IsNull())
        p.FieldByName(u"SUGSER"_s).SetAsString(u"F"_s);
    // A missing configuration or a value below 1 gives 4 decimals for PRECOV; a value of 2 gives
    // exactly 2.
    const int decimais = dm_->CFG->IsEmpty() ? 0 : dm_->CFG->FieldByName(u"CKPAPREDEC"_s).AsInteger();
    Formata(*dm_->Preco, {{{u"PRECOV"_s}, 12, decimais < 1 ? 4 : decimais},
                          {{u"PERLUC"_s}, 5, 2},
                          {{u"DESIDE"_s, u"DESMAX"_s, u"MARKUP"_s}, 7, 2, 4},
                          {{u"MULTIP"_s}, 14, 4}});
}

void TfrmProduto::coresCarga()
{
    // Both outcomes paint a colour, so a field marked as mandatory for one product returns to
    // normal when the next does not require it.
    const bool obriga = !dm_->CFG->IsEmpty() && dm_->CFG->FieldByName(u"OBRIGA_CODEAN"_s).AsString() == u"T"_s;
    PintaFundo(ui->gdRefVenda, obriga ? CorObrigatorio() : CorHabilitado());
    PintaFundo(ui->DBCODANP, ClasseCombustivel() ? CorObrigatorio() : CorHabilitado());
}

void TfrmProduto::abreEstoqueCustos(const QString &filmat, const QString &codmat)
{
    Query &custo = *dm_->qrCusto;
    custo.Close();
    // The cost query names its parameters FILMATX and CODMATX, so it is keyed by hand here instead
    // of through AbreParaProduto.
    custo.ParamByName(u"FILMATX"_s).SetAsString(filmat);
    custo.ParamByName(u"CODMATX"_s).SetAsString(codmat);
    custo.Open();
    Formata(custo, {{{u"CUSREP"_s}, 12, 4}, {{u"PRECOM"_s}, 5, 2}});
    dm_->AbreParaProduto(*dm_->qr_Estoque, filmat, codmat);
    FormataCamposDicionario(*dm_->qr_Estoque, u"SAL"_s, u"NOMCPO"_s);
    // The same mask as LOCALI in the grade, applied here to the three location fields of the stock
    // rows.
    AplicaMascaraLocal(*dm_->qr_Estoque, mascaraLocal_, {u"LOCAL1"_s, u"LOCAL2"_s, u"LOCAL3"_s});
    dm_->AbreParaProduto(*dm_->Similares, filmat, codmat);
    Formata(*dm_->Similares, {{{u"SIMPRECOV"_s}, 8, 2}});
}

void TfrmProduto::formataReferenciasCompra()
{
    Query &r = *dm_->RefCompra;
    // The test below reads values from the current row, so without rows there is nothing to decide
    // on.
    if (r.IsEmpty())
        return;
    for (const char *c : {"PERIPI", "PERICM"}) {
        Field &f = r.FieldByName(QString::fromLatin1(c));
        const double v = f.AsFloat();
        // Truncating and comparing finds whole numbers: 18 passes and gets two fixed decimals,
        // 17.5 becomes 17 and fails, keeping its format. The format belongs to the field, so the
        // current row decides for the whole column.
        if (!f.IsNull() && v != 0 && v == double(qint64(v)))
            FormataCampoNumerico(&f, 5, 2, true, 2);
    }
}

void TfrmProduto::produtosControlados()
{
    // Both the grade columns and the controls follow this one mode, in either direction.
    const bool controlados = ModoFarmacia();
    for (const char *c : {"CONAPL", "UNIAPL"})
        if (Field *f = dm_->Grade->FindField(QString::fromLatin1(c)))
            f->SetVisible(controlados);
    // Called after the fields' visibility has changed, so the grid rebuilds its columns from the
    // new state.
    ui->gdGrade->RefreshColumns();
    ui->ckCONTRO->setVisible(controlados);
    ui->cb_lpc->setVisible(controlados);
    ui->lb_cb_lpc->setVisible(controlados);
}

// ---------------------------------------------------------------- grade references, pictures

void TfrmProduto::CarregaReferenciasGrade()
{
    // Emptied before the Active check, so a closed grade leaves no references of the previous
    // product behind.
    referenciasGrade_.clear();
    Query &g = *dm_->Grade;
    if (!g.Active())
        return;
    // Bound controls are detached during the walk, so they do not follow it row by row.
    g.DisableControls();
    // Goes back to the first row before the controls are attached again, also on an exception, so
    // the screen resumes at the top of the grade.
    const auto libera = qScopeGuard([&g] {
        g.First();
        g.EnableControls();
    });
    // One entry per row in grade order, with repeated references kept, so RemoveReferenciaGrade
    // can take them out one at a time.
    for (g.First(); !g.Eof(); g.Next())
        referenciasGrade_ << g.FieldByName(u"REFPRO"_s).AsString();
}

void TfrmProduto::RemoveReferenciaGrade(const QString &referencia)
{
    // Removes just the first exact match; if the reference was listed twice the other stays, and
    // an unknown one changes nothing.
    const qsizetype i = referenciasGrade_.indexOf(referencia);
    if (i >= 0)
        referenciasGrade_.removeAt(i);
}

QString TfrmProduto::ImagemDepartamento(const QString &departamento)
{
    return ArquivoDaTabela(u"SELECT IMGDEP FROM TD_DEP WHERE CODTAB = :CODTAB"_s, departamento);
}

QString TfrmProduto::NomeImagemGrupo(const QString &grupo)
{
    return ArquivoDaTabela(u"SELECT NOMIMG FROM TD_IMG WHERE CODTAB = :CODTAB"_s, grupo);
}

void TfrmProduto::imIMGPRODblClick()
{
    const QString arquivo = QFileDialog::getOpenFileName(
        this, u"Escolha o arquivo de imagem do cliente"_s, QString(),
        u"Imagens (*.bmp *.jpeg *.jpg *.ico);;Bitmaps (*.bmp);;Jpegs (*.jpeg *.jpg);;Icones (*.ico)"_s);
    // Cancelling the dialog leaves both the picture and the row as they were, before the row is
    // put in edit state.
    if (arquivo.isEmpty())
        return;
    Query &p = *dm_->Produto;
    if (!p.Editing())
        p.Edit();
    QPixmap figura;
    // Label and field change together: a picture that loads is shown and its path put in NOMIMG,
    // and one that does not load clears both. The path stays in the row's cache until the product
    // is saved.
    if (figura.load(arquivo)) {
        ui->imIMGPRO->setPixmap(figura.scaled(ui->imIMGPRO->size(), Qt::KeepAspectRatio));
        p.FieldByName(u"NOMIMG"_s).SetAsString(arquivo);
    } else {
        ui->imIMGPRO->clear();
        p.FieldByName(u"NOMIMG"_s).Clear();
    }
    ui->imIMGPRO->repaint();
}

void TfrmProduto::cbDeptoEnter()
{
    ui->imIMGDEP->clear();
    // Uses the department selected in the combo, which may differ from the one in the row. With no
    // selection the code is not a number and the label stays empty.
    const QString departamento = ui->cbDepto->currentData().toString();
    const QString arquivo = ImagemDepartamento(departamento);
    carregaImagem(ui->imIMGDEP, arquivo);
    // The photo page is switched only when there is a picture to show, so a department without one
    // does not hide the product's own.
    if (!ui->imIMGDEP->pixmap().isNull())
        mostraPagina(ui->pcFoto, ui->tsFoto2);
}

// ---------------------------------------------------------------- status, search, keys, description

void TfrmProduto::MostraSituacao()
{
    Query &p = *dm_->Produto;
    if (!p.Active())
        return;
    const QString motivo = DescricaoInativacao(p.FieldByName(u"CODINA"_s).Value());
    const QString dica = u"%1 o registro. Via teclado use F6"_s;
    // A negative SIGNAT marks a deactivated product. Each branch sets the same button and label
    // properties, so the screen can go from one state to the other without leftovers.
    if (p.FieldByName(u"SIGNAT"_s).AsInteger() < 0) {
        ui->sbDesativadoPro->setVisible(true);
        ui->sbDesativadoPro->setToolTip(u"Este produto está desativado."_s);
        ui->lb_Desativa->setText(u"("_s + motivo + u")"_s);
        // A deactivated product has no reason to choose, so the menu is removed and the button
        // acts directly; the other branch puts it back.
        ui->btDesativa->setMenu(nullptr);
        ui->btDesativa->setPopupMode(QToolButton::DelayedPopup);
        ui->btDesativa->setText(u"  &Ativa  "_s);
        ui->btDesativa->setToolTip(dica.arg(u"Ativa"_s));
    } else {
        ui->sbDesativadoPro->setVisible(false);
        ui->lb_Desativa->clear();
        ui->btDesativa->setMenu(pm_Desativa);
        ui->btDesativa->setPopupMode(QToolButton::MenuButtonPopup);
        ui->btDesativa->setText(u"D&esativa"_s);
        ui->btDesativa->setToolTip(dica.arg(u"Desativa"_s));
    }
}

void TfrmProduto::btAchaClick()
{
    // Cleared before the search because the load tests it: a product found here is a stored one,
    // and its panel is locked for a user without the right to change.
    ProdutoNovo = false;
    // Disabled so that the search cannot be started again while it runs; the two early exits below
    // enable it again.
    ui->btAcha->setEnabled(false);
    QString referencia;
    if (!::LocalizaGrade(referencia, false) || referencia.trimmed().isEmpty()) {
        ui->btAcha->setEnabled(true);
        return;
    }
    // The search returns a grade reference, and this query turns it into the branch and code that
    // the load needs.
    Query &ref = *dm_->ReferenciaPro;
    ref.Close();
    ref.ParamByName(u"REFPRO"_s).SetAsString(referencia);
    ref.Open();
    if (ref.IsEmpty()) {
        ui->btAcha->setEnabled(true);
        return;
    }
    // CarregaProduto takes its key from the header, so both controls are filled first. The code is
    // shown trimmed and the load pads it again.
    ui->EditFilial->setCurrentText(ref.FieldByName(u"FILMAT"_s).AsString());
    ui->EditCodigo->setText(ref.FieldByName(u"CODMAT"_s).AsString().trimmed());
    // Switched off while the load runs; the guard below turns it on again however the load ends,
    // whether it completes, returns early or throws.
    saidaCodigoLigada_ = false;
    const auto depois = qScopeGuard([this] {
        saidaCodigoLigada_ = true;
        if (podeAlterar_)
            TravaCabecalho(false);
    });
    CarregaProduto(false);
}

bool TfrmProduto::FormKeyDown(int tecla, Qt::KeyboardModifiers shift)
{
    // The key counts as handled even when the button is disabled, so it does not go on to another
    // control; the action itself runs only if the button is enabled.
    const auto aciona = [](QWidget *botao, const std::function<void()> &acao) {
        if (botao->isEnabled())
            acao();
        return true;
    };
    // Control is tested before Shift, so a combination with both is decided here. Its shortcuts
    // exist only while the grade page is visible.
    if (shift & Qt::ControlModifier) {
        if (!paginaVisivel(ui->pcGeral, ui->tsgrade))
            return false;
        if (tecla == Qt::Key_Comma)
            return aciona(ui->ngrefPrior, [this] { ui->ngrefPrior->click(); });
        if (tecla == Qt::Key_Period)
            return aciona(ui->ngrefNext, [this] { ui->ngrefNext->click(); });
        return false;
    }
    // With Shift held nothing falls through to the plain keys: Shift+F4 searches, while Shift+F6
    // is left unhandled.
    if (shift & Qt::ShiftModifier) {
        if (tecla == Qt::Key_F4)
            return aciona(ui->btAcha, [this] { btAchaClick(); });
        return false;
    }
    switch (tecla) {
    case Qt::Key_F4:
        return aciona(ui->btBusca, [this] { btBuscaClick(); });
    case Qt::Key_F6:
        return aciona(ui->btDesativa, [this] { ui->btDesativa->click(); });
    case Qt::Key_F10:
        return aciona(ui->btNovo, [this] { btNovoClick(); });
    case Qt::Key_F12:
        return aciona(ui->btOk, [this] { btOkClick(); });
    case Qt::Key_Escape:
        // Escape first undoes an edit in progress and closes the screen only when there is nothing
        // to undo, so leaving an open product takes two presses.
        if (ui->btDesfaz->isEnabled())
            btDesfazClick();
        else
            close();
        return true;
    default:
        return false;
    }
}

void TfrmProduto::edDESMATExit()
{
    Query &p = *dm_->Produto;
    // Outside an edit the fields must not be written, so leaving the control does nothing.
    if (!p.Editing())
        return;
    const QString descricao = ui->edDESMAT->text().trimmed();
    // A blank description is not copied to the row here; otherwise the trimmed text goes to both
    // the control and the field, so they agree.
    if (!descricao.isEmpty()) {
        ui->edDESMAT->setText(descricao);
        p.FieldByName(u"DESMAT"_s).SetAsString(descricao);
    }
    // An emptied reference is rebuilt from branch and code the way novoProduto builds it, as "1"
    // and "12" giving "112"; one typed by the user is kept.
    if (ui->edREFBAS->text().trimmed().isEmpty()) {
        const QString referencia = ui->EditFilial->currentText() + ui->EditCodigo->text().trimmed();
        ui->edREFBAS->setText(referencia);
        p.FieldByName(u"REFBAS"_s).SetAsString(referencia);
    }
}

// ---------------------------------------------------------------- steps of the tabs' own work

