-- The people of the buying and stocking day, one user per role, each with a login role of the
-- same name (member of the users' group of 120_usuarios_filiais.sql) and a password of digits;
-- the database password and the system password are the same, the system password stored as
-- the program stores it (upper-case hexadecimal MD5).
--   COMPRADOR    buyer: purchase orders (72) and their suggestion (285), within the branch's
--                purchase limit and payment terms
--   RECEBEDOR    receiving clerk: goods receiving (239)
--   ESTOQUISTA   stock clerk: stock entries (170) and transfers between sub-stocks (181),
--                inventories (171), balances (40), product
--                and movement history (201), product labels (235)
-- Every one may log in to the program (307).

DO $$
DECLARE
  r record;
BEGIN
  FOR r IN SELECT * FROM (VALUES ('COMPRADOR', '314159'), ('RECEBEDOR', '271828'), ('ESTOQUISTA', '161803')) AS v(nome, senha) LOOP
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = r.nome) THEN
      BEGIN  -- another installation may create it at the same moment
        EXECUTE format('CREATE ROLE %I LOGIN PASSWORD %L IN ROLE %I', r.nome, r.senha, qualdono() || '_USUARIOS');
      EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL;
      END;
    END IF;
  END LOOP;
END $$;

INSERT INTO tt_usu (filusu, codusu, apeusu, nomusu, signat, csenha, senha1, senha2, filatv, cfgini,
                    przpag_min, przpag_max, limcom) VALUES
  ('001', '    20', 'COMPRADOR',  'LUCAS DAS COMPRAS',    2, upper(md5('314159')), NULL, NULL, NULL, 'F', 0, 90, 30000),
  ('001', '    21', 'RECEBEDOR',  'FERNANDA DO RECEBIMENTO', 2, upper(md5('271828')), NULL, NULL, NULL, 'F', NULL, NULL, NULL),
  ('001', '    22', 'ESTOQUISTA', 'JORGE DO ESTOQUE',     2, upper(md5('161803')), NULL, NULL, NULL, 'F', NULL, NULL, NULL)
ON CONFLICT DO NOTHING;

INSERT INTO user_permission (filusu, codusu, numper)
SELECT '001', p.codusu, p.numper
  FROM (VALUES ('    20', 307), ('    20', 72), ('    20', 285),
               ('    21', 307), ('    21', 239),
               ('    22', 307), ('    22', 170), ('    22', 181), ('    22', 171), ('    22', 40), ('    22', 201), ('    22', 235)) AS p(codusu, numper)
ON CONFLICT DO NOTHING;
