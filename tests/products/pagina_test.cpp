// The product page as the clerk works it: codes typed into the NCM, service and class fields,
// the PIS and COFINS situations, the federal numbers, the product type with lots and the
// service suggestion, the classification, the sub-pages and their permissions, the defaults of
// a new product, the complements and the save that goes on to the price formation.
#include "tela_produto.h"

#include "foundation/ljufnger_formularios.h"
#include "platform/widgets/dbcontrols.h"
#include "platform/widgets/dbgrid.h"
#include "pricing/ljffmcpr.h"
#include "pricing/pricing_forms.h"
#include "shell/ljddomin.h"
#include "support/recursos.h"

#include <QAbstractButton>
#include <QAction>
#include <QBitArray>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QWidget>

namespace produto {
namespace {

// CEST codes for every NCM, for the T-shirt prefix and (deactivated) for the clothing genus;
// services of 3 and 4 digits under a group row; a fuel class and its ANP code; a product with
// a service code and a product using lots.
const QString kFixture = uR"(
INSERT INTO tt_ces (codces, desces, cesati) VALUES
  ('0100100', 'PARA TODOS', 'T'), ('2803800', 'CAMISETAS', 'T'), ('2803900', 'VESTUARIO ANTIGO', 'F'),
  ('1700100', 'COSMETICOS', 'T');
INSERT INTO tt_cesxncm (codces, codncm) VALUES
  ('0100100', '*'), ('2803800', '6109'), ('2803900', '61'), ('1700100', '3304');
INSERT INTO tt_srv (codsrv, dessrv, srvati, nivsrv) VALUES
  ('14', 'SERVICOS DE MANUTENCAO', 'T', 1), ('101', 'ANALISE DE SISTEMAS', 'T', 2),
  ('1401', 'LUBRIFICACAO E LIMPEZA', 'T', 2);
INSERT INTO td_cl1 (codtab, class1, cl1ati, combus) VALUES (90, 'COMBUSTIVEIS', 'T', true);
INSERT INTO tt_anp (codanp, nomanp) VALUES ('210203001', 'GLP');
UPDATE tt_pro SET codsrv = '1401', usalot = 'T', lotonl = 'T' WHERE filmat = '001' AND codmat = '    2';
UPDATE tt_cta SET usocta = 'O' WHERE codfil = '001' AND sequen = '      1102';
INSERT INTO tt_dom (codtab, codarq, nomcpo, codstr, desdom)
SELECT 99000 + 10 * a.n + c.n, a.codarq, a.nomcpo, c.codstr, c.desdom
  FROM (VALUES (0, 'PRO', 'SITPIS'), (1, 'PRO', 'SITCOF'), (2, 'ICO', 'SITPIS'), (3, 'ICO', 'SITCOF')) a(n, codarq, nomcpo)
 CROSS JOIN (VALUES (0, '01', 'TRIBUTAVEL'), (1, '50', 'CREDITO'), (2, '70', 'SEM CREDITO')) c(n, codstr, desdom)
 WHERE NOT EXISTS (SELECT 1 FROM tt_dom d WHERE d.codarq = a.codarq AND d.nomcpo = a.nomcpo AND d.codstr = c.codstr);
)"_s;

// The checks of the save reach operations of other tabs: here they find nothing to refuse.
class TelaVerificando : public TelaGravando {
public:
    using TelaGravando::TelaGravando;
    QString VerificaReferenciaEmUso(const QString &, const QString &) override { return {}; }
    bool ItemEhKit(const QString &, const QString &, const QString &, const QString &) override { return false; }
    QString ValidaITP() override { return {}; }
};

class PaginaProduto : public TelaProduto {
protected:
    static void SetUpTestSuite()
    {
        TelaProduto::SetUpTestSuite();
        suite->Exec(kFixture);
    }
    void SetUp() override
    {
        TelaProduto::SetUp();
        TfrmProduto::ProdutoNovo = false;
    }
    Query &P() const { return *tela->Dados().Produto; }
    QString Campo(const char *nome) const { return P().FieldByName(QString::fromLatin1(nome)).AsString(); }
    bool Nulo(const char *nome) const { return P().FieldByName(QString::fromLatin1(nome)).IsNull(); }
    // The pages that hold the control brought to the front, as the clerk clicks their tabs.
    void MostraPaginas(QWidget *alvo)
    {
        QList<std::pair<QTabWidget *, QWidget *>> paginas;
        for (QWidget *w = alvo; w && w != tela; w = w->parentWidget())
            if (auto *tw = qobject_cast<QTabWidget *>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
                paginas.prepend({tw, w});
        for (const auto &[tw, pagina] : paginas)
            tw->setCurrentWidget(pagina);
    }
    // Types into a line edit as the clerk does (the old text selected first), then Tab.
    void DigitaNoCampo(const char *nome, const QString &texto)
    {
        auto *e = W<QLineEdit>(nome);
        MostraPaginas(e);
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, texto);
        QTest::keyClick(e, Qt::Key_Tab);
    }
    // Chooses the item holding that text in a combo as a click in its list does, then leaves it.
    void EscolheNaLista(const char *nome, const QString &texto)
    {
        auto *c = W<QComboBox>(nome);
        MostraPaginas(c);
        c->setFocus();
        const int i = c->findText(texto, Qt::MatchStartsWith);
        ASSERT_GE(i, 0) << nome << " " << texto.toStdString();
        c->setCurrentIndex(i);
        Q_EMIT c->activated(i);
        // the focus leaves the list
        c->clearFocus();
    }
    void Sai(const char *nome)
    {
        MostraPaginas(W<QWidget>(nome));
        W<QWidget>(nome)->setFocus();
        W<QWidget>(nome)->clearFocus();
    }
};

using PaginaProdutoTest = PaginaProduto;

TEST_F(PaginaProdutoTest, TheTypedNcmIsCheckedAndTheCestListFollowsIt)
{
    Carrega();
    ASSERT_TRUE(tela->Edicao());
    const QString semModelo = u"Não existe um modelo padrão de impostos para esse NCM.\r\nImpostos não serão atualizados."_s;
    const struct {
        const char *caso;
        QString digitado, ncm;
        QStringList mensagens;
        QStringList cest;   // the CEST list offered afterwards (empty: disabled)
    } casos[] = {
        {"a genus that exists is accepted", u"61"_s, u"61"_s, {semModelo},
         {u"01.001.00 - PARA TODOS"_s, u"28.039.00 - VESTUARIO ANTIGO --> Desativado"_s,
          u"28.999.00 - OUTROS PRODUTOS DE VESTUÁRIO"_s}},
        {"four characters are no NCM", u"6109"_s, QString(), {u"Código Inválido"_s}, {}},
        {"an apostrophe is a code that does not exist, never a database error", u"6109'000"_s, QString(),
         {u"Código Inválido"_s}, {}},
        {"an unknown complete code", u"99999999"_s, QString(), {u"Código Inválido"_s}, {}},
        {"a deactivated code", u"61091090"_s, QString(), {u"Este código está desativado!"_s}, {}},
        {"the product's own model code: no question", u"61091000"_s, u"61091000"_s, {},
         {u"01.001.00 - PARA TODOS"_s, u"28.038.00 - CAMISETAS"_s, u"28.039.00 - VESTUARIO ANTIGO --> Desativado"_s,
          u"28.057.00 - ARTIGOS DE VESTUÁRIO DE MALHA"_s,
          u"28.058.00 - ARTIGOS DE VESTUÁRIO DE MALHA (ANTIGO) --> Desativado"_s,
          u"28.999.00 - OUTROS PRODUTOS DE VESTUÁRIO"_s}},
        {"a code without a model", u"33049910"_s, u"33049910"_s, {semModelo},
         {u"01.001.00 - PARA TODOS"_s, u"17.001.00 - COSMETICOS"_s, u"20.020.00 - PROTETORES SOLARES E BRONZEADORES"_s,
          u"28.999.00 - OUTROS PRODUTOS DE VESTUÁRIO"_s}},
        {"emptied", QString(), QString(), {}, {}},
    };
    auto *cest = W<QComboBox>("DBCODCES");
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // a CEST chosen before stays only while the new NCM still offers codes
        P().FieldByName(u"CODCES"_s).SetAsString(u"0100100"_s);
        respostas.Clear();
        DigitaNoCampo("cd_CodNCM", c.digitado);
        EXPECT_EQ(Campo("CODNCM"), c.ncm);
        EXPECT_EQ(respostas.Texts(), c.mensagens);
        EXPECT_EQ(tela->NCMAnterior(), c.ncm);
        QStringList itens;
        for (int i = 0; i < cest->count(); ++i)
            itens << cest->itemText(i);
        if (c.cest.isEmpty()) {
            EXPECT_FALSE(cest->isEnabled());
            EXPECT_TRUE(Nulo("CODCES"));
        } else {
            EXPECT_EQ(itens, c.cest);
            EXPECT_TRUE(cest->isEnabled());
            EXPECT_EQ(Campo("CODCES"), u"0100100"_s);
        }
    }

    // the NCM reaches the CEST list's filter quoted: an apostrophe is text, never SQL
    EXPECT_NO_THROW(tela->PreencheCEST(u"61' OR '1'='1"_s));
    EXPECT_EQ(cest->findText(u"17.001.00 - COSMETICOS"_s), -1);
    EXPECT_GE(cest->findText(u"01.001.00 - PARA TODOS"_s), 0);

    // a deactivated CEST chosen in the list is refused
    DigitaNoCampo("cd_CodNCM", u"61091000"_s);
    respostas.Clear();
    EscolheNaLista("DBCODCES", u"28.039.00"_s);
    EXPECT_EQ(respostas.Texts(), QStringList{u"Este código está desativado!"_s});
    EXPECT_TRUE(Nulo("CODCES"));
    EscolheNaLista("DBCODCES", u"28.038.00"_s);
    EXPECT_EQ(Campo("CODCES"), u"2803800"_s);

    // the NCM table's choice goes through DefineNCM: only 8 or 2 characters
    for (const auto &[devolvido, esperado] : {std::pair{u""_s, u"61091000"_s}, {u"6109"_s, u"61091000"_s},
                                              {u" 33049910 "_s, u"33049910"_s}, {u"62"_s, u"62"_s}}) {
        tela->DefineNCM(devolvido);
        EXPECT_EQ(Campo("CODNCM"), esperado) << devolvido.toStdString();
        EXPECT_EQ(W<QLineEdit>("cd_CodNCM")->text(), esperado);
    }
}

TEST_F(PaginaProdutoTest, ServiceCodesTheTypeAndTheFuelClassAsTheClerkChoosesThem)
{
    // a stored service code shows its name when the product loads
    Carrega(u"2"_s);
    EXPECT_EQ(W<QComboBox>("cbCODSRV")->currentText(), u"1401 - LUBRIFICACAO E LIMPEZA"_s);
    delete tela.data();

    tela = new TelaVerificando;
    tela->setAttribute(Qt::WA_DeleteOnClose, false);
    tela->resize(1100, 720);
    tela->show();
    QApplication::setActiveWindow(tela);
    tela->FormCreate();
    tela->FormShow();
    Carrega();
    EscolheNaLista("cbTipo", u"Serviço"_s);
    const struct {
        QString item, codigo;
    } servicos[] = {{u"101 - "_s, u"101"_s}, {u"1401 - "_s, u"1401"_s}};
    for (const auto &s : servicos) {
        EscolheNaLista("cbCODSRV", s.item);
        EXPECT_EQ(Campo("CODSRV"), s.codigo) << s.item.toStdString();
    }
    EXPECT_EQ(W<QComboBox>("cbCODSRV")->findText(u"14 - SERVICOS DE MANUTENCAO"_s), -1) << "a group row is no choice";
    // back to material: the service code goes
    EscolheNaLista("cbTipo", u"Material"_s);
    EXPECT_TRUE(respostas.Texts().isEmpty()) << respostas.Texts().join(u"|"_s).toStdString();
    EXPECT_TRUE(Nulo("CODSRV"));
    EXPECT_EQ(W<QComboBox>("cbCODSRV")->currentIndex(), -1);

    // a fuel class makes the ANP code required, at once and at the save's checks
    EscolheNaLista("cbClasse1", u"COMBUSTIVEIS"_s);
    EXPECT_EQ(Campo("CLASS1"), u"90"_s);
    EXPECT_EQ(CorControle(W<QWidget>("DBCODANP")), CorObrigatorio());
    TfrmProduto::Validacao v;
    tela->ValidaProduto(v);
    EXPECT_TRUE(v.Erros.contains(u"Informe o código ANP."_s)) << v.Erros.toStdString();
    EscolheNaLista("DBCODANP", u"GLP"_s);
    EXPECT_EQ(Campo("CODANP"), u"210203001"_s);
    TfrmProduto::Validacao comAnp;
    tela->ValidaProduto(comAnp);
    EXPECT_FALSE(comAnp.Erros.contains(u"Informe o código ANP."_s));
    // a class that is no fuel
    EscolheNaLista("cbClasse1", W<QComboBox>("cbClasse1")->itemText(0));
    EXPECT_EQ(CorControle(W<QWidget>("DBCODANP")), CorHabilitado());
    EXPECT_FALSE(tela->ClasseCombustivel());
}

TEST_F(PaginaProdutoTest, FederalSituationsStayPairedAndNegativeNumbersAreRefused)
{
    Carrega();
    // the last situation left wins for both taxes
    const struct {
        const char *combo, *campo, *par;
        QString item, codigo;
    } pares[] = {
        {"cb_SITPIS", "SITPIS", "SITCOF", u"50"_s, u"50"_s},
        {"cb_SITCOF", "SITCOF", "SITPIS", u"01"_s, u"01"_s},
        {"DBSITPISCOM", "SITPISCOM", "SITCOFCOM", u"50"_s, u"50"_s},
        {"DBSITCOFCOM", "SITCOFCOM", "SITPISCOM", u"70"_s, u"70"_s},
    };
    for (const auto &p : pares) {
        SCOPED_TRACE(p.combo);
        auto *c = W<QComboBox>(p.combo);
        if (c->findText(p.item, Qt::MatchStartsWith) < 0)
            GTEST_SKIP() << "the demo lacks situation " << p.item.toStdString();
        EscolheNaLista(p.combo, p.item);
        EXPECT_EQ(Campo(p.campo), p.codigo);
        EXPECT_EQ(Campo(p.par), p.codigo);
    }

    const struct {
        const char *edit, *campo;
        QString mensagem;
    } numeros[] = {
        {"DB_VLRPIS", "VLRPIS", u"A alíquota de PIS por valor não pode ser negativa."_s},
        {"DB_VLRCOF", "VLRCOF", u"A alíquota de COFINS por valor não pode ser negativa."_s},
        {"DB_VENPIS", "VENPIS", u"% de PIS para Venda não pode ser negativa."_s},
        {"DB_VENCOF", "VENCOF", u"% de COFINS para Venda não pode ser negativa."_s},
        {"DBVENPISIMP", "VENPISIMP", u"% PIS na Importação não pode ser negativa."_s},
        {"DBVENCOFIMP", "VENCOFIMP", u"% COFINS na Importação não pode ser negativa."_s},
        {"DBPER_II", "PER_II", u"% de Imposto sobre Importação não pode ser negativa."_s},
    };
    for (const auto &n : numeros) {
        SCOPED_TRACE(n.edit);
        respostas.Clear();
        DigitaNoCampo(n.edit, u"-1"_s);
        EXPECT_EQ(respostas.Texts(), QStringList{n.mensagem});
        EXPECT_EQ(P().FieldByName(QString::fromLatin1(n.campo)).AsFloat(), -1) << "the value stays to be corrected";
        respostas.Clear();
        DigitaNoCampo(n.edit, QString());
        EXPECT_TRUE(respostas.Texts().isEmpty()) << "an empty value passes";
        DigitaNoCampo(n.edit, u"2"_s);
        EXPECT_TRUE(respostas.Texts().isEmpty());
    }

    // the IPI exception code swallows the separators
    DigitaNoCampo("ed_COD_EX", u"1,-+2"_s);
    EXPECT_EQ(Campo("COD_EX").trimmed(), u"12"_s);
    // the MP-of-goods note opens with the kind and keeps at most 254 characters
    EscolheNaLista("cbTIPMPB", u"Tablets"_s);
    EXPECT_EQ(Campo("TIPMPB"), u"T"_s);
    auto *obs = W<QPlainTextEdit>("reOBSMPB");
    EXPECT_TRUE(obs->isEnabled());
    obs->setPlainText(QString(300, u'x'));
    EXPECT_EQ(Campo("OBSMPB"), QString(254, u'x'));
    obs->setPlainText(u"Tablet de 10 polegadas, fabricado no país."_s);
    DigitaNoCampo("DBPER_II", u"12,5"_s);
    SalvaTela(tela, u"produto_impostos_federais"_s);
}

TEST_F(PaginaProdutoTest, TypeLotsServicePercentagesAndClassificationFollowTheirRules)
{
    // a stored product using lots (2): switching to a service stops the lot use
    Carrega(u"2"_s);
    ASSERT_EQ(Campo("USALOT"), u"T"_s);
    EXPECT_TRUE(Habilitado("DBLOTONL"));
    EscolheNaLista("cbTipo", u"Serviço"_s);
    EXPECT_EQ(Campo("USALOT"), u"F"_s);
    EXPECT_FALSE(Habilitado("DBUSALOT"));
    EXPECT_TRUE(Habilitado("chSugSer"));
    EscolheNaLista("cbTipo", u"Material"_s);
    EXPECT_FALSE(Habilitado("chSugSer"));
    EXPECT_FALSE(W<QCheckBox>("chSugSer")->isChecked());
    EXPECT_TRUE(Habilitado("DBUSALOT"));
    // lot use unticked: the individual lot is unticked and closed
    W<QCheckBox>("DBUSALOT")->click();
    ASSERT_EQ(Campo("USALOT"), u"T"_s);
    W<QCheckBox>("DBLOTONL")->setChecked(false);
    W<QCheckBox>("DBLOTONL")->click();
    ASSERT_EQ(Campo("LOTONL"), u"T"_s);
    W<QCheckBox>("DBUSALOT")->click();
    EXPECT_EQ(Campo("LOTONL"), u"F"_s);
    EXPECT_FALSE(Habilitado("DBLOTONL"));

    // the controlled-product list opens with the box
    for (bool controlado : {true, false}) {
        W<QCheckBox>("ckCONTRO")->setChecked(!controlado);
        W<QCheckBox>("ckCONTRO")->click();
        EXPECT_EQ(Habilitado("cb_lpc"), controlado);
    }

    // the classification sequence is padded to ten
    W<QComboBox>("cb_filcla")->setCurrentIndex(W<QComboBox>("cb_filcla")->findData(u"001"_s));
    DigitaNoCampo("cb_seqcla", u"15"_s);
    EXPECT_EQ(Campo("FILCLA"), u"001"_s);
    EXPECT_EQ(Campo("SEQCLA"), u"        15"_s);
    DigitaNoCampo("cb_seqcla", QString());
    EXPECT_EQ(Campo("SEQCLA"), u"        15"_s) << "a blank sequence changes nothing";

    // the state rows' service percentage: open with an assembly pattern on a material
    EscolheNaLista("DBCODMON", u"MONTAGEM SIMPLES"_s);
    ASSERT_FALSE(tela->Dados().qrIUF->FieldByName(u"PERSRV"_s).ReadOnly());
    W<QTabWidget>("pcGeral")->setCurrentWidget(W<QWidget>("tsImpostos"));
    W<QTabWidget>("pcimpostos")->setCurrentWidget(W<QWidget>("tsEstaduais"));
    const struct {
        QString digitado;
        double fica;
        bool mensagem;
    } percentuais[] = {{u"100"_s, 100, false}, {u"100,5"_s, 0, true}, {u"-1"_s, 0, true}, {u""_s, 0, false},
                       {u"20"_s, 20, false}};
    for (const auto &c : percentuais) {
        SCOPED_TRACE(c.digitado.toStdString());
        respostas.Clear();
        DigitaNaCelula(W<DBGrid>("gdIUF"), u"PERSRV"_s, c.digitado);
        EXPECT_EQ(tela->Dados().qrIUF->FieldByName(u"PERSRV"_s).AsFloat(), c.fica);
        EXPECT_EQ(respostas.Texts(),
                  c.mensagem ? QStringList{u"Informe uma valor entre 0 e 100"_s} : QStringList{});
    }
    SalvaTela(tela, u"produto_impostos_estaduais"_s);
}

TEST_F(PaginaProdutoTest, ANewProductGetsTheOnlyChoiceOfEachTaxList)
{
    // one rate in each list but the 12% reduction, which offers two (the store's own rates set aside)
    suite->Exec(uR"(
        DELETE FROM td_icm; DELETE FROM td_ies; DELETE FROM td_ime; DELETE FROM td_ir1;
        DELETE FROM td_ir2; DELETE FROM td_ire; DELETE FROM td_ipi; DELETE FROM td_irr;
        INSERT INTO td_icm (codtab, resicm) VALUES (7, '18,00');
        INSERT INTO td_ies (codtab, icmses) VALUES (3, '12,00');
        INSERT INTO td_ime (codtab, icmsme) VALUES (4, '1,25');
        INSERT INTO td_ir1 (codtab, icmsr1) VALUES (5, '41,67');
        INSERT INTO td_ir2 (codtab, icmsr2) VALUES (6, '33,33'), (8, '20,00');
        INSERT INTO td_ire (codtab, icmsre, redcon, aplcon) VALUES (9, '61,11', '0', 'T');
        INSERT INTO td_ipi (codtab, resipi) VALUES ('2', '5,00');
        INSERT INTO td_irr (codtab, resirr) VALUES ('3', '1,50');
    )"_s);
    const auto volta = qScopeGuard([] {
        suite->Exec(u"DELETE FROM td_icm; DELETE FROM td_ies; DELETE FROM td_ime; DELETE FROM td_ir1; "
                    u"DELETE FROM td_ir2; DELETE FROM td_ire; DELETE FROM td_ipi; DELETE FROM td_irr;"_s);
    });
    Abre();
    tela->btNovoClick();
    ASSERT_TRUE(tela->Edicao());
    EXPECT_TRUE(tela->chamadas.contains(u"PreencheOpcoesUnicas"_s));
    Query &iuf = *tela->Dados().qrIUF;
    ASSERT_GT(iuf.RecordCount(), 0);
    for (iuf.First(); !iuf.Eof(); iuf.Next()) {
        SCOPED_TRACE(iuf.FieldByName(u"ESTADO"_s).AsString().toStdString());
        const struct {
            const char *campo;
            QString valor;
        } campos[] = {{"RESICM", u"7"_s}, {"REDESP", u"3"_s}, {"REDUME", u"4"_s}, {"REDUC1", u"5"_s},
                      {"REDUC2", QString()}, {"REDALI", u"9"_s}, {"ICMSRE", u"61,11"_s}};
        for (const auto &c : campos)
            EXPECT_EQ(iuf.FieldByName(QString::fromLatin1(c.campo)).AsString().trimmed(), c.valor) << c.campo;
    }
    EXPECT_EQ(Campo("RESIPI"), u"2"_s);
    EXPECT_EQ(W<QComboBox>("cbRESIPI")->currentText(), u"5,00"_s);
    EXPECT_EQ(Campo("RESIRR"), u"3"_s);
}

TEST_F(PaginaProdutoTest, SubPagesAskTheirPermissionsAndTheCustomPageIsPreparedOncePerLoad)
{
    // the T-shirt (1) is the tax model of its NCM
    PermissoesSessao.clearBit(378);
    PermissoesSessao.clearBit(287);
    Carrega();
    auto *geral = W<QTabWidget>("pcGeral");
    const auto abasFiscais = [&] {
        QList<bool> on;
        auto *impostos = W<QTabWidget>("pcimpostos");
        for (const char *aba : {"tsFederais", "tsEstaduais", "tsMunicipais", "tsImpostosFornecedores"})
            on << impostos->isTabEnabled(impostos->indexOf(W<QWidget>(aba)));
        return on;
    };
    respostas.Clear();
    geral->setCurrentWidget(W<QWidget>("tsImpostos"));
    EXPECT_EQ(respostas.Texts(),
              QStringList{u"Este produto está definido como modelo de impostos para o NCM 61091000.\r\n"
                          u"Para editar os impostos você precisa da permissão \"379 - Definir modelo de impostos por NCM\""_s});
    EXPECT_EQ(abasFiscais(), (QList<bool>{false, false, false, false}));
    SalvaTela(tela, u"produto_impostos_modelo"_s);

    // the sales suggestions without 288: the message and back
    geral->setCurrentWidget(W<QWidget>("tsProduto"));
    respostas.Clear();
    tela->chamadas.clear();
    W<QTabWidget>("pcProduto")->setCurrentWidget(W<QWidget>("tsSugVen"));
    EXPECT_EQ(respostas.Texts(), QStringList{u"Usuário sem permissão \"288 - Acesso a sugerir ao vender\""_s});
    EXPECT_EQ(W<QTabWidget>("pcProduto")->currentWidget(), W<QWidget>("tsCaracteristicas"));
    EXPECT_FALSE(tela->chamadas.contains(u"FiltraSugestoesVenda"_s));
    PermissoesSessao.setBit(287);
    W<QTabWidget>("pcProduto")->setCurrentWidget(W<QWidget>("tsSugVen"));
    EXPECT_TRUE(tela->chamadas.contains(u"FiltraSugestoesVenda"_s));

    // another product, not a model: its tax tabs open again
    tela->btDesfazClick();
    delete tela.data();
    Carrega(u"3"_s);
    respostas.Clear();
    W<QTabWidget>("pcGeral")->setCurrentWidget(W<QWidget>("tsImpostos"));
    EXPECT_TRUE(respostas.Texts().isEmpty());
    EXPECT_EQ(abasFiscais(), (QList<bool>{true, true, true, true}));

    // the custom page: the field tab by TP_PRO's columns, the characterization by TD_CRT (the
    // demo's product characteristics put aside first)
    suite->Exec(u"UPDATE td_crt SET usodet = 'G', ordcrt = ordcrt + 100000 WHERE usodet = 'P'"_s);
    const auto volta = qScopeGuard([] {
        suite->Exec(u"UPDATE td_crt SET usodet = 'P', ordcrt = ordcrt - 100000 WHERE ordcrt >= 100000"_s);
        suite->Exec(u"ALTER TABLE tp_pro DROP COLUMN IF EXISTS cor_ext"_s);
    });
    geral = W<QTabWidget>("pcGeral");
    const auto visivel = [&](const char *aba) {
        auto *personalizado = W<QTabWidget>("pcPersonalizado");
        return personalizado->isTabVisible(personalizado->indexOf(W<QWidget>(aba)));
    };
    geral->setCurrentWidget(W<QWidget>("tsPersonalizado"));
    EXPECT_FALSE(visivel("tsProdutoTP")) << "the key columns only";
    EXPECT_FALSE(visivel("tsCaracterizacaoProduto"));
    EXPECT_FALSE(tela->CaracterizacaoProdutoEmUso());
    // entering again for the same product reads nothing again
    suite->Exec(u"ALTER TABLE tp_pro ADD COLUMN cor_ext varchar(20); "
                u"UPDATE td_crt SET usodet = 'P', ordcrt = ordcrt - 100000 WHERE ordcrt >= 100000"_s);
    geral->setCurrentWidget(W<QWidget>("tsProduto"));
    geral->setCurrentWidget(W<QWidget>("tsPersonalizado"));
    EXPECT_FALSE(visivel("tsProdutoTP"));
    EXPECT_FALSE(tela->CaracterizacaoProdutoEmUso());
    // the next load prepares it again
    geral->setCurrentWidget(W<QWidget>("tsProduto"));
    tela->btDesfazClick();
    Carrega(u"3"_s);
    geral->setCurrentWidget(W<QWidget>("tsPersonalizado"));
    EXPECT_TRUE(visivel("tsProdutoTP"));
    EXPECT_TRUE(visivel("tsCaracterizacaoProduto"));
    EXPECT_TRUE(tela->CaracterizacaoProdutoEmUso());
}

TEST_F(PaginaProdutoTest, ComplementsKeepTheirValuesInRange)
{
    Carrega();
    W<QTabWidget>("pcProduto")->setCurrentWidget(W<QWidget>("tsComplementos"));
    // the freight subsidy: negative and above 100 cleared after their warnings
    const struct {
        QString digitado;
        QString fica;
        QStringList mensagens;
    } subsidios[] = {
        {u"-5"_s, QString(), {u"Subsídio do Frete para Orçamento (%) não pode ser negativo"_s}},
        {u"150"_s, QString(), {u"Subsídio do Frete para Orçamento (%) não pode ser maior que 100 %"_s}},
        {u"100"_s, u"100"_s, {}},
    };
    for (const auto &s : subsidios) {
        SCOPED_TRACE(s.digitado.toStdString());
        respostas.Clear();
        DigitaNoCampo("db_SUBFRE", s.digitado);
        EXPECT_EQ(respostas.Texts(), s.mensagens);
        EXPECT_EQ(s.fica.isEmpty(), Nulo("SUBFRE"));
        if (!s.fica.isEmpty())
            EXPECT_EQ(P().FieldByName(u"SUBFRE"_s).AsFloat(), s.fica.toDouble());
    }

    // the document kind left empty stores N
    W<QComboBox>("DBTIPDOC")->setCurrentIndex(-1);
    P().FieldByName(u"TIPDOC"_s).Clear();
    Sai("DBTIPDOC");
    EXPECT_EQ(Campo("TIPDOC"), u"N"_s);
    EXPECT_EQ(W<QComboBox>("DBTIPDOC")->currentText(), u"Não Informado"_s);

    // "Usa Decimais": the pass reads the box's new state
    Query &g = *tela->Dados().Grade;
    const auto multiplos = [&g] {
        QStringList m;
        for (g.First(); !g.Eof(); g.Next())
            m << g.FieldByName(u"QTDMUL"_s).AsString();
        return m;
    };
    const auto define = [&g](const QList<double> &valores) {
        int i = 0;
        for (g.First(); !g.Eof(); g.Next(), ++i) {
            g.Edit();
            g.FieldByName(u"QTDMUL"_s).SetValue(valores.at(i % valores.size()));
            g.Post();
        }
    };
    define({0.5, 2});
    auto *decimais = W<QCheckBox>("chDECIMA");
    decimais->setChecked(true);
    decimais->click();   // unticked: nothing changes
    ASSERT_EQ(Campo("DECIMA"), u"F"_s);
    EXPECT_EQ(multiplos(), (QStringList{u"0.5"_s, u"2"_s, u"0.5"_s, u"2"_s, u"0.5"_s, u"2"_s}));
    decimais->click();   // ticked: the fractional multiples go to 0
    ASSERT_EQ(Campo("DECIMA"), u"T"_s);
    EXPECT_EQ(multiplos(), (QStringList{u"0"_s, u"2"_s, u"0"_s, u"2"_s, u"0"_s, u"2"_s}));

    // the stock accounts: the title chosen writes the account's key, empty clears it
    auto *venda = W<QComboBox>("DBVENEST");
    const int conta = venda->findText(u"CLIENTES A RECEBER"_s, Qt::MatchContains);
    ASSERT_GE(conta, 0);
    venda->setCurrentIndex(conta);
    EXPECT_EQ(Campo("FILCTA_VENEST") + u"|"_s + Campo("SEQCTA_VENEST") + u"|"_s + Campo("TIPCTA_VENEST"),
              u"001|      1102|G"_s);
    venda->setCurrentIndex(-1);
    EXPECT_TRUE(Nulo("FILCTA_VENEST") && Nulo("SEQCTA_VENEST") && Nulo("TIPCTA_VENEST"));
    SalvaTela(tela, u"produto_complementos_regras"_s);
}

TEST_F(PaginaProdutoTest, SaveAndFormThePriceBySimulation)
{
    RegisterPricingForms();
    // the product's key exists: the product search answers at once
    LocalizadoresPrograma().LocalizaProduto = [](QString &, QString &, bool, bool) { return true; };
    const auto fecha = qScopeGuard([] {
        delete frmFmcPre;
        suite->Exec(u"UPDATE tt_cfg SET fpv_preco_simulado = 'F'"_s);
    });
    Carrega();
    QAction *acao = W<QMenu>("pm_Salvar")->findChild<QAction *>(u"SalvareFormarPrecoSim"_s);
    ASSERT_NE(acao, nullptr);
    EXPECT_EQ(acao->text(), u"Salvar e Formar Preço por Simulação"_s);

    // switched off: the five lines and nothing else
    suite->Exec(u"UPDATE tt_cfg SET fpv_preco_simulado = 'F'"_s);
    tela->chamadas.clear();
    acao->trigger();
    EXPECT_EQ(respostas.Texts(),
              QStringList{u"Formação por Preço Simulado não está ativada na base.\r\nPara ativá-la é necessário ir em: "
                          u"\r\nLJConfig >>> Outros >>> Ambiente >>> Guia \"Produto\" >>> Guia \"Formação de Preço de "
                          u"Venda\"\r\ne habilitar opção \"Habilitar Formação por Preço Simulado\""_s});
    EXPECT_TRUE(tela->chamadas.isEmpty()) << tela->chamadas.join(u","_s).toStdString();
    EXPECT_EQ(frmFmcPre, nullptr);

    // a refused save: the user stays on the product, no price formation
    suite->Exec(u"UPDATE tt_cfg SET fpv_preco_simulado = 'T'"_s);
    respostas.Clear();
    tela->resultadoSalva = false;
    acao->trigger();
    EXPECT_TRUE(tela->chamadas.contains(u"Salva(1)"_s));
    EXPECT_EQ(frmFmcPre, nullptr);
    EXPECT_TRUE(tela->Edicao());

    // saved: the price formation of the product, searched without its question, shown
    tela->resultadoSalva = true;
    tela->chamadas.clear();
    acao->trigger();
    EXPECT_EQ(tela->chamadas.first(), u"Salva(1)"_s);
    ASSERT_NE(frmFmcPre, nullptr);
    TfrmFmcPre *f = frmFmcPre;
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(f->findChild<QCheckBox *>(u"CheckProduto"_s)->isChecked());
    EXPECT_EQ(ValorComboDominio(f->findChild<QComboBox *>(u"EdtFilialPro"_s)), u"001"_s);
    EXPECT_EQ(f->findChild<QLineEdit *>(u"comboDlgcodigo"_s)->text(), u"    1"_s);
    EXPECT_TRUE(f->findChild<QRadioButton *>(u"rbCadastro"_s)->isChecked());
    EXPECT_TRUE(f->findChild<QCheckBox *>(u"cdPorSimulacao"_s)->isChecked());
    for (const QString &t : respostas.Texts())
        EXPECT_FALSE(t.contains(u"busca demorada"_s)) << t.toStdString();
    Query &itens = f->ItensCompra();
    ASSERT_TRUE(itens.Active());
    ASSERT_GT(itens.RecordCount(), 0);
    for (itens.First(); !itens.Eof(); itens.Next())
        EXPECT_EQ(QString(itens.FieldByName(u"FILMAT"_s).AsString() + itens.FieldByName(u"CODMAT"_s).AsString()).toStdString(),
                  "001    1");
    SalvaTela(f, u"produto_formacao_simulacao"_s);
    // a second time closes the open one and opens a new one
    QPointer<TfrmFmcPre> anterior = f;
    acao->trigger();
    EXPECT_TRUE(anterior.isNull());
    EXPECT_NE(frmFmcPre, nullptr);
}

// Names and pictures the page shows from the database steer nothing: a deactivation reason
// named as markup of a picture (a file of the station, a device) shows as its text beside the
// marker, and a product photo that is an SVG picture naming a file or a device shows no picture;
// nothing is opened, the device never read (the loads run under a memory limit).
TEST_F(PaginaProdutoTest, StoredNamesAndPicturesOpenNothing)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    ASSERT_TRUE(CriaArquivosDaEstacao(pasta.path()));
    const QString desenho = pasta.path() + u"/desenho.svg"_s;
    const auto svg = [&desenho](const QString &nomeado) {
        QFile f(desenho);
        return f.open(QIODevice::WriteOnly)
               && f.write(u"<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                          u"width=\"100\" height=\"100\"><image xlink:href=\"%1\" width=\"100\" height=\"100\"/></svg>"_s
                              .arg(nomeado)
                              .toUtf8())
                      > 0;
    };
    // the demo's product 3 deactivated for the reason 1
    const QString motivo = u"1"_s;
    const QString antes = Valor(suite->Geral(), u"SELECT desina FROM td_ina WHERE codtab = "_s + motivo);
    ASSERT_FALSE(antes.isEmpty());
    const QString situacao = Valor(suite->Geral(), u"SELECT format('signat = %L, codina = %L', signat, codina) FROM tt_pro "
                                                   u"WHERE filmat = '001' AND codmat = '    3'"_s);
    suite->Exec(u"UPDATE tt_pro SET signat = -3, codina = 1 WHERE filmat = '001' AND codmat = '    3'"_s);
    // the reason names the picture by a path of the working folder (its column holds 60 characters)
    ASSERT_TRUE(QDir::setCurrent(pasta.path()));
    const auto volta = qScopeGuard([] { QDir::setCurrent(QDir::tempPath()); });
    for (const QString &arquivo : {u"foto.png"_s, u"/dev/zero"_s}) {
        SCOPED_TRACE(arquivo.toStdString());
        const QString nome = u"<img src=\"%1\">"_s.arg(arquivo);
        suite->Exec(u"UPDATE td_ina SET desina = %1 WHERE codtab = %2"_s.arg(QuotedStr(nome), motivo));
        ASSERT_TRUE(svg(QDir(pasta.path()).absoluteFilePath(arquivo)));
        suite->Exec(u"UPDATE tt_pro SET nomimg = %1 WHERE filmat = '001' AND codmat = '    3'"_s.arg(QuotedStr(desenho)));
        if (tela && tela->Edicao()) {
            respostas.Queue(mb::IDYES);
            Clica("btDesfaz");
        }
        ArquivosAbertos lidos(pasta.path());
        ASSERT_TRUE(lidos.Observando());
        {
            LimiteMemoria limite(512 * 1024 * 1024);
            ASSERT_TRUE(limite.Ativo());
            Digita(u"3"_s);
            ASSERT_TRUE(tela->Edicao());
            tela->grab();
        }
        auto *rotulo = W<QLabel>("lb_Desativa");
        EXPECT_EQ(rotulo->text(), u"("_s + nome + u")"_s);
        // its characters laid out one by one, not a picture
        EXPECT_GE(rotulo->sizeHint().width(), QFontMetrics(rotulo->font()).horizontalAdvance(rotulo->text()));
        EXPECT_TRUE(W<QLabel>("imIMGPRO")->pixmap().isNull());
        // the photo's own file is read, and nothing it names
        EXPECT_EQ(lidos.Lidos(), QStringList{u"desenho.svg"_s});
        if (arquivo.startsWith(u"/dev"_s))
            SalvaTela(tela, u"produto_motivo_hostil"_s);
    }
    respostas.Queue(mb::IDYES);
    Clica("btDesfaz");
    suite->Exec(u"UPDATE td_ina SET desina = %1 WHERE codtab = %2"_s.arg(QuotedStr(antes), motivo));
    suite->Exec(u"UPDATE tt_pro SET nomimg = NULL, %1 WHERE filmat = '001' AND codmat = '    3'"_s.arg(situacao));
}

} // namespace
} // namespace produto
