// The characterization frame: the attributes an installation defines for products, grade
// items, partners or partner addresses, shown as a tree of groups with one editor per
// attribute by its type; each value is checked against the attribute's limits and decimals
// as the user leaves it and kept in cached rows that Grava writes inside the caller's save.
#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QWidget>

namespace Ui {
class TfrmCaraterizacaoCadastro;
}
class Connection;
class Query;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TLOJARAUpdateSQL;

class TfrmCaraterizacaoCadastro : public QWidget {
    Q_OBJECT
public:
    // db: the connection the values are read and written on; none takes the shared database
    // (DBGeral) at first use.
    explicit TfrmCaraterizacaoCadastro(QWidget *parent = nullptr, Connection *db = nullptr);
    ~TfrmCaraterizacaoCadastro() override;

    // An attribute of the tree: its definition row.
    struct Atributo {
        QString descricao, tipo, minimo, maximo, decimais, obrigatorio;
        QStringList lista;   // the choices of type C
    };

    // The product's attributes (kind P) with its stored values.
    void CarregaProduto(const QString &filmat, const QString &codmat);
    // A grade item's attributes (kind G): the values of every item of the product are read
    // once and filtered per item, so the unsaved values of the other items stay.
    void CarregaGrade(const QString &filmat, const QString &codmat, int codcor, int codtam);
    // A partner's (C) or a partner address's (E) attributes.
    void CarregaParceiro(const QString &filcli, const QString &codcli);
    void CarregaEndereco(const QString &filcli, const QString &codcli, const QString &filend, int numend);
    // One line "O campo <caption> é obrigatório." per mandatory attribute left empty.
    QString ValidaObrigatorios();
    // Writes the cached values: a transaction of its own, or a savepoint of the caller's.
    void Grava();
    // Checks the item's value by its type and limits and stores it in the value rows; false
    // when the value was refused (it is emptied then).
    bool ValidaItem(QTreeWidgetItem *item);
    void ExpandeClick();
    void contraiClick();

    // The tree for a kind; a kind already shown is not built again.
    void MontaArvore(const QString &uso);
    // The item of a tag ("0" + group code, "1" + attribute code), null when not in the tree.
    QTreeWidgetItem *Item(const QString &tag) const;
    // The text an item's value shows ("T"/"F" for a logical attribute, empty when unset).
    QString TextoItem(const QTreeWidgetItem *item) const;
    void DefineTextoItem(QTreeWidgetItem *item, const QString &texto);
    const Atributo *AtributoDoItem(const QTreeWidgetItem *item) const;

    QTreeWidget *Inspector() const;
    QToolButton *Expande() const;
    QToolButton *contrai() const;
    Query *ValoresAtuais() const { return atual_; }

    Query *qrDin_caract = nullptr;
    Query *qr_Pro = nullptr;
    Query *qr_gra = nullptr;
    Query *qr_cli = nullptr;
    Query *qr_End = nullptr;
    Query *qr_NotNull = nullptr;
    TLOJARAUpdateSQL *up_Pro = nullptr;
    TLOJARAUpdateSQL *up_gra = nullptr;
    TLOJARAUpdateSQL *up_Cli = nullptr;
    TLOJARAUpdateSQL *up_end = nullptr;

private:
    Connection &db();
    void usaValores(Query *valores);
    void mostraValores();
    void aplicaExpansao();
    bool recusa(QTreeWidgetItem *item, const QString &texto);

    Ui::TfrmCaraterizacaoCadastro *ui;
    Connection *db_ = nullptr;
    QString uso_, arvore_;
    QString chave_[4];
    Query *atual_ = nullptr;
    QHash<QString, QTreeWidgetItem *> itens_;
    QHash<QString, Atributo> atributos_;
    bool validando_ = false;
};
