-- The demo store's people and the branch data the login uses:
-- * login roles, one per user, named in upper case as the login field types them, members of
--   a group role that may read and write the owner's tables (also those created later);
-- * users (database password = system password, in lower case):
--     GERENTE   manager, every permission, any branch
--     VENDEDOR  seller, without permission 86 (load manifests), any branch
--     CAMPINAS  seller bound to branch 002
--     ANTIGO    a user whose password still has the legacy digests (SENHA1/SENHA2)
--     INATIVO   a deactivated user
-- * branch 003, closed (inactive); the company numbers of the branches unformatted (the login
--   formats them); where the session connection of branches 001 and 002 goes (the local
--   database of the run command).

DO $$
DECLARE
  v_dono  text := qualdono();
  v_grupo text := qualdono() || '_USUARIOS';
  r       record;
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = v_grupo) THEN
    BEGIN  -- another installation may create it at the same moment
      EXECUTE format('CREATE ROLE %I NOLOGIN', v_grupo);
    EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL;
    END;
  END IF;
  FOR r IN SELECT * FROM (VALUES ('GERENTE', 'gerente'), ('VENDEDOR', 'vendedor'), ('CAMPINAS', 'campinas'),
                                 ('ANTIGO', 'antigo'), ('INATIVO', 'inativo')) AS v(nome, senha) LOOP
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = r.nome) THEN
      BEGIN  -- another installation may create it at the same moment
        EXECUTE format('CREATE ROLE %I LOGIN PASSWORD %L IN ROLE %I', r.nome, r.senha, v_grupo);
      EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL;
      END;
    END IF;
  END LOOP;
  EXECUTE format('GRANT USAGE ON SCHEMA %I TO %I', v_dono, v_grupo);
  EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %I TO %I', v_dono, v_grupo);
  EXECUTE format('GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA %I TO %I', v_dono, v_grupo);
  EXECUTE format('ALTER DEFAULT PRIVILEGES IN SCHEMA %I GRANT SELECT, INSERT, UPDATE, DELETE ON TABLES TO %I',
                 v_dono, v_grupo);
  EXECUTE format('ALTER DEFAULT PRIVILEGES IN SCHEMA %I GRANT USAGE, SELECT, UPDATE ON SEQUENCES TO %I',
                 v_dono, v_grupo);
END $$;

INSERT INTO tt_usu (filusu, codusu, apeusu, nomusu, signat, csenha, senha1, senha2, filatv, cfgini) VALUES
  ('001', '     2', 'GERENTE',  'MARIA GERENTE',      2, upper(md5('gerente')),  NULL, NULL, NULL, 'F'),
  ('001', '     3', 'VENDEDOR', 'JOÃO VENDEDOR',      2, upper(md5('vendedor')), NULL, NULL, NULL, 'F'),
  ('001', '     4', 'CAMPINAS', 'ANA DE CAMPINAS',    2, upper(md5('campinas')), NULL, NULL, '002', 'F'),
  ('001', '     6', 'ANTIGO',   'PEDRO SENHA ANTIGA', 2, NULL, '8636086264', '7559456689', NULL, 'F'),
  ('001', '     7', 'INATIVO',  'CARLOS DESLIGADO',  -2, upper(md5('inativo')),  NULL, NULL, NULL, 'F')
ON CONFLICT DO NOTHING;

-- Permissions: the manager every one; the others what a seller needs to get in (307) and use
-- the store's screens, without 86.
INSERT INTO user_permission (filusu, codusu, numper)
SELECT '001', '     2', n FROM generate_series(1, 1000) AS n
ON CONFLICT DO NOTHING;
INSERT INTO user_permission (filusu, codusu, numper)
SELECT '001', u.codusu, n
  FROM (VALUES ('     3'), ('     4'), ('     6'), ('     7')) AS u(codusu)
 CROSS JOIN generate_series(1, 400) AS n
 WHERE n NOT IN (86, 258)
ON CONFLICT DO NOTHING;

INSERT INTO td_fil (codfil, nomfil, cgcfil, filati, ufloja, ie_fil, regtri, coddep) VALUES
  ('003', 'LOJA SHOPPING (FECHADA)', '12345678000352', 'F', 'SP', '110042490225', 'N', '001')
ON CONFLICT (codfil) DO NOTHING;
UPDATE td_fil SET cgcfil = '12345678000190', servid = '127.0.0.1:54320', datbas = 'lojara' WHERE codfil = '001';
UPDATE td_fil SET cgcfil = '12345678000271', servid = '127.0.0.1:54320', datbas = 'lojara' WHERE codfil = '002';
