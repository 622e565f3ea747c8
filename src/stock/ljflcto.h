// "Lançamentos Avulsos no Estoque": the grid in which a user types stock entries into, out of
// and between the sub-stocks of a branch, one row each: branch, reason, reference, values,
// document, batch, sub-stocks and responsible users, with the defaults of new rows, the
// splitting of a row and rows brought in from an issued sale or a purchase invoice. OK posts
// them through TLancamentoEstoque; "Salva e Imprime" prints the rows written.
#pragma once
#include "stock/lancamentoestoque.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QShowEvent>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class TFrmLcto;
}
class Connection;
class Query;
class QComboBox;
class QMenu;
class QAction;

class TFrmLcto : public QWidget, public ImpressaoLancamentos {
    Q_OBJECT
public:
    // Reads on the session connection and posts on the shared one (the program's when null).
    explicit TFrmLcto(QWidget *parent = nullptr, Connection *geral = nullptr, Connection *sessao = nullptr);
    ~TFrmLcto() override;

    static inline const QString Caption = QStringLiteral("Lançamentos Avulsos no Estoque");

    TLancamentoEstoque &Postagem() { return *postagem_; }
    Query &Lancamento() { return postagem_->Lancamento(); }

    // Life of the screen.
    void FormShow();
    void FormActivate();
    void InicializaTela();
    void TravaDescricoes(bool trava);

    // Buttons.
    void btIncluiClick();
    void btExcluiClick();
    bool btDesfazClick();
    bool btOkClick();
    bool SalvaClick();
    bool PadraoClick();
    bool LayoutClick(const QString &layout);
    void btParticionarClick();
    void btBuscaVenClick();
    void btBuscaComClick();
    void btSaldoClick();

    // The defaults group's reason chosen.
    void cbMotDefCloseUp();
    // The reason handling of the current row; CarregaMotivo copies the reason's flags.
    void MotivoCloseUp();
    void CarregaMotivo();
    // The reference handling of the current row for the typed text.
    void ReferenciaExit(const QString &texto);
    void BuscaValorUnitario();
    // The value computation after a change of VLRUNT, QTDDIG or VLRDIG.
    void LancamentoQTDDIGValidate(const QString &campo);
    // The batch of the current row: from the grid (the typed number) or the lookup button.
    void ResolveLote(bool peloBotao);
    int ContaLotes(const QString &numlot, const QString &filmat, const QString &codmat, int codcor, int codtam);
    void LimpaLoteLancamento();
    void DefineFornecedorLote(const QString &nome, const QString &ultimo);

    // The sign letter of a reason list item: the letter in the parentheses ending the
    // description (" --> Desativado" of an inactive reason is no part of it).
    static QString LetraSinal(const QString &item);

    // The purchase lookup (the dialog, or a direct key) and the reading of its document parts;
    // the program's purchase lookup unless replaced.
    std::function<bool(QString &codfil, QString &sequen)> LocalizaCompra;
    std::function<bool(const QString &codfil, const QString &sequen, QString &filfor, QString &codfor,
                       QString &codser, QString &subser, QString &numnot)>
        ObtemDocumentoCompra;

    QMenu *MenuOk() const { return menuOk_; }
    bool Imprime() const { return postagem_->ImprimeAoGravar(); }
    const QString &UltimoDocumento() const { return ultimoDocumento_; }

    // ImpressaoLancamentos: the print-out of the rows just written.
    void Imprime(Query &lancamentos, Query &transferencias, const QString &layout) override;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Item {
        QString texto;
        QString codigo;
    };
    void ConfiguraGrade();
    void MontaMenuOk();
    bool CelulaEscrita(const QString &campo, const QVariant &valor);
    void NovaLinha();
    void Padroes();
    void AtualizaBotoes();
    void AtualizaDescricao();
    bool Pendente() const;
    void FechaEditor();
    void PostaLinha();
    void RemoveLinhasVazias();
    bool Posta(const std::function<bool()> &postagem);
    void TrataErro(const std::exception &e, const QString &contexto);
    void Define(const QString &campo, const QVariant &valor);
    QString Texto(const QString &campo) const;
    bool Vazio(const QString &campo) const;
    QString TextoMotivo(const QString &codigo) const;
    void DefineUsuario(bool origem, const QString &apelido);
    void DefineSubEstoque(bool destino, const QString &codigo);
    void ImportaItens(Query &itens);
    void EditaComplemento();
    void FocaCelula(int linha, const QString &coluna);

    Ui::TFrmLcto *ui;
    Connection &geral_;
    Connection &sessao_;
    std::unique_ptr<TLancamentoEstoque> postagem_;
    QComboBox *ed_Filial, *Motivo, *cbEstoque, *cbEstoquePara, *cbUsuOri, *cbUsuDes;
    QMenu *menuOk_ = nullptr;
    QAction *mnSalva_ = nullptr, *mnSalvaImprime_ = nullptr;
    QString ultimoDocumento_;
    bool mostrado_ = false;
    bool removendo_ = false;
};

extern TFrmLcto *FrmLcto;

// Registers the screen ("frmLcto") and its print-out ("frmImpLan") in the form factory.
void RegistraFormularioLancamento();
